#!/usr/bin/python3
# Writes seeds/book.xlsx (run from the fuzz folder): a small Excel 2007 workbook with shared and inline strings, numbers,
# a date style, a formula and a first sheet that is not sheet1.xml.
import zipfile

MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PARTS = {
    "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": f'<?xml version="1.0"?><workbook {MAIN} xmlns:r="{REL}"><workbookPr date1904="0"/>'
    '<sheets><sheet name="Data" sheetId="2" r:id="rId2"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="worksheets/data.xml"/>'
    f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    f'<Relationship Id="rId4" Type="{REL}/styles" Target="styles.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml": f'<?xml version="1.0"?><worksheet {MAIN}><sheetData/></worksheet>',
    "xl/worksheets/data.xml": f'<?xml version="1.0"?><worksheet {MAIN}><sheetData>'
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>inline</t></is></c><c r="C1" t="b"><v>1</v></c></row>'
    '<row r="9"><c r="A9"><v>10.12345</v></c><c r="B9" s="1"><v>44651</v></c><c r="C9"><f>A9*2</f><v>20.2469</v></c>'
    '<c r="BE9" t="s"><v>1</v></c></row></sheetData></worksheet>',
    "xl/sharedStrings.xml": f'<?xml version="1.0"?><sst {MAIN}><si><t>Employee</t></si><si><r><t>Rich</t></r><rPh><t>x</t></rPh></si></sst>',
    "xl/styles.xml": f'<?xml version="1.0"?><styleSheet {MAIN}><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>'
    '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>',
}

with zipfile.ZipFile("seeds/book.xlsx", "w", zipfile.ZIP_DEFLATED) as book:
    for name, text in PARTS.items():
        book.writestr(name, text)
