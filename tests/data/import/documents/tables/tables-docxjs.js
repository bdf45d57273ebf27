// Writes tables-docxjs.docx with the docx package of the judges (node_modules beside the
// build's judges folder): spans both ways, a nested table, dxa and pct widths.
const fs = require("fs");
const path = process.argv[2] || "node_modules";
const { Document, Packer, Paragraph, Table, TableRow, TableCell, WidthType, VerticalMergeType, ShadingType, BorderStyle } = require(path + "/docx");

const cell = (text, opts = {}) => new TableCell({ children: [new Paragraph(text)], ...opts });
const nested = new Table({
  rows: [new TableRow({ children: [cell("nested a"), cell("nested b")] }),
         new TableRow({ children: [cell("nested span", { columnSpan: 2 })] })],
});
const first = new Table({
  width: { size: 9000, type: WidthType.DXA },
  columnWidths: [3000, 3000, 3000],
  rows: [
    new TableRow({ children: [cell("Head", { columnSpan: 2, shading: { type: ShadingType.CLEAR, fill: "1F3864" } }), cell("Tall", { rowSpan: 3 })] }),
    new TableRow({ children: [cell("b1"), cell("c1", { borders: { bottom: { style: BorderStyle.DOUBLE, size: 6, color: "FF0000" } } })] }),
    new TableRow({ children: [cell("b2", { rowSpan: 2 }), new TableCell({ children: [nested, new Paragraph("")] })] }),
    new TableRow({ children: [cell("c3"), cell("d3")] }),
  ],
});
const second = new Table({
  width: { size: 50, type: WidthType.PERCENTAGE },
  rows: [new TableRow({ children: [cell("half 1", { width: { size: 50, type: WidthType.PERCENTAGE } }), cell("half 2")] })],
});
const doc = new Document({ sections: [{ children: [new Paragraph("Tables made by docx."), first, new Paragraph("Between."), second, new Paragraph("The end.")] }] });
Packer.toBuffer(doc).then((b) => fs.writeFileSync("tables-docxjs.docx", b));
