// Writes a .docx with the npm docx package (its ZIP writer is JSZip): one paragraph per
// line of a UTF-8 text file.   NODE_PATH=<judges>/node_modules node docx_writer.js TEXT OUT
// npm-docx.docx beside this script was made this way from the paragraphs of
// tests/import/zip_writers_test.cpp, with the docx version pinned in tests/judges.
const fs = require("fs");
const { Document, Packer, Paragraph, TextRun } = require("docx");

const [textFile, out] = process.argv.slice(2);
const lines = fs.readFileSync(textFile, "utf8").split("\n").filter((l) => l.length > 0);
const doc = new Document({
  sections: [{ children: lines.map((l) => new Paragraph({ children: [new TextRun(l)] })) }],
});
Packer.toBuffer(doc).then((bytes) => fs.writeFileSync(out, bytes));
