#pragma once
// The files of the documentation tools: the names of pages, PDFs and pictures made from
// captions and ids (outside text: plug-in and preset names), the page folder below its root with
// an emptied "images" folder beside the page, and the conversion of a page to PDF by the
// external converter.
//
// Names are reduced to one path component: every character other than a letter, a digit, a
// blank, '.', '-' or '_' becomes '_' (characters from U+00C0 on, other than the multiplication
// and division signs, count as letters of other scripts), and "", "." and ".." become
// "Documentation". So no caption reaches outside the folder its file is made in.
//
// Errors: YException; file errors carry the file functions' messages.

#include <cstdint>

#include "core/YString.h"

// The text reduced to one path component, as above.
YString MakeDocumentationName(const YString& text);
// The text with every "Yostrel " (the framework's company name and a blank, ASCII case ignored)
// removed and the characters up to code 32 trimmed from both ends.
YString RemoveCompanyName(const YString& text);
// The name of a control's page: its caption when it is not a top-level window and has one, else
// its id; without the company name (the page's title, before reduction to a component).
YString MakeDocumentationPageName(const YString& id, const YString& caption, bool topLevel);
// The PDF file name of a window's documentation: the reduced id without the company name,
// followed by "_intro.pdf" in introduction mode ("Doc" 2) and ".pdf" otherwise.
YString MakeDocumentationPdfName(const YString& id, int32_t docMode);

// Creates the page folder (root joined with the reduced name, with its parents) and returns its
// path. Throws when the folder, once links are followed, does not lie below the root. The
// "images" folder beside the page is emptied of the files and links directly in it (links are
// removed, never followed; sub-folders stay) and created when missing; a link or a file named
// "images" is removed first. Failures of the emptying are ignored.
YString PrepareDocumentationFolder(const YString& root, const YString& name);

// The converter program: QUARRIO_WKHTMLTOPDF, else /usr/bin/wkhtmltopdf.
YString GetDocumentationConverter();
// Converts the page to PDF: the converter is started with the arguments "--zoom", "2",
// "--allow", the page folder, the page and the PDF path (no shell; working folder the page
// folder, the process's own unchanged) and waited for. A stale PDF is removed first. Throws
// "Could not convert the documentation to PDF (exit code {0})." when the converter ends with a
// code other than 0 or leaves no PDF, and the start's error when it cannot be started.
void ConvertDocumentationToPdf(const YString& converter, const YString& htmlPath, const YString& pdfPath);
