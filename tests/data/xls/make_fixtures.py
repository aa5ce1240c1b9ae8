#!/usr/bin/python3
# Writes the Excel 97 fixtures of the workbook reader tests: run from this folder with the
# system python3 and python3-xlwt.
import datetime
import xlwt


def write(name, dates_1904):
    book = xlwt.Workbook()
    book.dates_1904 = dates_1904
    sheet = book.add_sheet("Benefits")
    date_style = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    # A5 holds a formula: xlwt stores no cached value, so the reader sees an empty cell.
    sheet.write(0, 0, "Employee")
    sheet.write(0, 1, "  padded text  ")
    sheet.write(1, 0, 10.12345)
    sheet.write(1, 1, 1000)
    sheet.write(1, 2, -2.5)
    sheet.write(2, 0, datetime.date(2022, 3, 31), date_style)
    sheet.write(2, 1, datetime.datetime(2000, 2, 29, 18, 0), date_style)
    sheet.write(3, 0, "31/12/2022")
    sheet.write(8, 56, "BE9")
    sheet.write(4, 0, xlwt.Formula("B2*2"))
    book.add_sheet("Second").write(0, 0, "not the first sheet")
    book.save(name)


write("fixture1900.xls", False)
write("fixture1904.xls", True)
