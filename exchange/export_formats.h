#pragma once
// The formats export writes, each once: its command-line option, the Export window's file type
// and the ending a file of it takes. The command line and the window both read this table.

#include <span>

namespace tolvane {

enum class ExportFormat { VCard3, VCard4, Csv, CsvOutlook, CsvGoogle, Ldif, Ics };

struct ExportFormatInfo {
  ExportFormat format;
  const char* option;     // "--vcard3"
  const char* filter;     // the Export window's file type: "vCard 3.0 (*.vcf)"
  const char* extension;  // "vcf", without the dot
};

inline constexpr ExportFormatInfo kExportFormats[] = {
    {ExportFormat::VCard3, "--vcard3", "vCard 3.0 (*.vcf)", "vcf"},
    {ExportFormat::VCard4, "--vcard4", "vCard 4.0 (*.vcf)", "vcf"},
    {ExportFormat::Csv, "--csv", "CSV (*.csv)", "csv"},
    {ExportFormat::CsvOutlook, "--csv=outlook", "Outlook CSV (*.csv)", "csv"},
    {ExportFormat::CsvGoogle, "--csv=google", "Google CSV (*.csv)", "csv"},
    {ExportFormat::Ldif, "--ldif", "LDIF (*.ldif)", "ldif"},
    {ExportFormat::Ics, "--ics", "iCalendar (*.ics)", "ics"},
};

}  // namespace tolvane
