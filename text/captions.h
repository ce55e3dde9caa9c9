#pragma once
// The captions of the View window's rows, which `tolvane show` prints too, and of those of the
// entry dialogs' labels that say the same words ("Address:", "Web Site:"). Where the dialog
// says other words for a field ("Fax #:" beside View's "Fax Number:") they are the dialog's
// own (commands/entry_layouts.cpp). Each caption is one array, so that its address tells where
// a caption came from.

namespace tolvane::caption {

inline constexpr char kName[] = "Name:";
inline constexpr char kAlsoKnownAs[] = "Also Known As:";
inline constexpr char kDateOfBirth[] = "Date Of Birth:";
inline constexpr char kAddress[] = "Address:";
inline constexpr char kPlace[] = "City, State/Province, Country:";
inline constexpr char kZipCode[] = "Zip/Postal Code:";
inline constexpr char kPhones[] = "Phone Number(s):";
inline constexpr char kFax[] = "Fax Number:";
inline constexpr char kJobTitle[] = "Job Title:";
inline constexpr char kCompany[] = "Company:";
inline constexpr char kEmail[] = "E-Mail Address:";
inline constexpr char kWebSite[] = "Web Site:";

// Every caption above.
inline constexpr const char* kAll[] = {kName,  kAlsoKnownAs, kDateOfBirth, kAddress, kPlace,   kZipCode,
                                       kPhones, kFax,        kJobTitle,    kCompany, kEmail, kWebSite};

}  // namespace tolvane::caption
