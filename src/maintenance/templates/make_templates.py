#!/usr/bin/python3
# Writes the Excel 97 import templates from ImportTemplates.txt into this folder; run it with the
# system python3 and python3-xlwt after changing that file, and commit the .xls files it writes.
import os
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


def read_templates(path):
    templates = []
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("= "):
                templates.append({"name": line[2:], "title": "", "header": 0, "columns": []})
            elif line.startswith("title: "):
                templates[-1]["title"] = line[len("title: "):]
            elif line.startswith("header: "):
                templates[-1]["header"] = int(line[len("header: "):])
            else:
                templates[-1]["columns"].append(line)
    return templates


def write(template):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    bold = xlwt.easyxf("font: name Arial, bold on")
    sheet.write(0, 0, template["title"], bold)
    for column, title in enumerate(template["columns"]):
        sheet.write(template["header"] - 1, column, title, bold)
        sheet.col(column).width = 256 * max(len(title) + 2, 10)
    book.save(os.path.join(HERE, template["name"] + ".xls"))


for t in read_templates(os.path.join(HERE, "ImportTemplates.txt")):
    write(t)
