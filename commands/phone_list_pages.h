#pragma once
// The phone and address list on pages: a printer's, Qt's print preview's, or a PDF's. Each
// page has the heading (the book's name, the date) above a rule, as many entries as fit, an
// entry never parted from its address line, and "Page 2 of 5" at its foot.

#include <QPagedPaintDevice>
#include <string>

#include "exchange/phone_list.h"

namespace tolvane {

// Paints `list` on `device`, from its first page on, in its page layout's paint rectangle.
void PaintPhoneList(const PhoneList& list, QPagedPaintDevice& device);

// `list` as the bytes of a PDF file (A4). Needs no display: without a Qt application, one
// runs on the offscreen platform while the pages are painted.
std::string PhoneListPdf(const PhoneList& list);

// The margins of the printed list, for a printer or PDF that has none of its own.
void SetListMargins(QPagedPaintDevice& device);

}  // namespace tolvane
