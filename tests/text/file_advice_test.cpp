// The words of the desktop's file windows for each file error: every errno the seam gives, met
// by each of Find, Import, Export and Sync, on the file the user chose or on the book's own.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "contacts/file_error.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

// A window, the file whose error it meets, and what it was doing with it.
struct Command {
  const char* name;
  Audience to;
  std::string path;
  const char* subject;  // the sentence up to the reason
  bool writes;
};

const Audience kFind{.namesFiles = true, .changing = false};
const Audience kImport{.namesFiles = true, .fileUse = FileUse::Read, .bookUse = FileUse::Write};
const Audience kExport{.namesFiles = true, .fileUse = FileUse::Write, .bookUse = FileUse::Read};
const Audience kSync{.namesFiles = true, .fileUse = FileUse::Read, .bookUse = FileUse::Write};

const Command kCommands[] = {
    {"FindReadsTheBook", kFind, "/home/u/Contacts/info.dat",
     "Tolvane cannot read info.dat in the folder Contacts", false},
    {"ImportReadsItsFile", kImport, "/home/u/Downloads/friends.vcf",
     "Tolvane cannot read friends.vcf in the folder Downloads", false},
    {"ImportWritesTheBook", kImport, "/home/u/Contacts/info.dat",
     "Tolvane cannot write info.dat in the folder Contacts", true},
    {"ExportWritesItsFile", kExport, "/media/stick/out.vcf",
     "Tolvane cannot write out.vcf in the folder stick", true},
    {"ExportReadsTheBook", kExport, "/home/u/Contacts/info.dat",
     "Tolvane cannot read info.dat in the folder Contacts", false},
    {"SyncWritesItsState", kSync, "/home/u/Contacts/info.syn",
     "Tolvane cannot write info.syn in the folder Contacts", true},
};

// An error, why it happened and what to do, as a reader and as a writer of the file is told.
struct Reason {
  const char* name;
  int code;
  const char* why;
  const char* readAdvice;
  const char* writeAdvice;
};

const Reason kReasons[] = {
    {"EACCES", -EACCES, "permission denied", "Make the file readable, or choose another file.",
     "Make the folder writable, or choose another folder."},
    {"EPERM", -EPERM, "permission denied", "Make the file readable, or choose another file.",
     "Make the folder writable, or choose another folder."},
    {"ENOSPC", -ENOSPC, "the disk is full", "Free some space on it, or choose another folder.",
     "Free some space on it, or choose another folder."},
    {"EDQUOT", -EDQUOT, "your disk quota is used up", "Free some space, or choose another folder.",
     "Free some space, or choose another folder."},
    {"ENOENT", -ENOENT, nullptr, "it does not exist. Choose another file.",
     "the folder does not exist. Choose another folder."},
    {"EISDIR", -EISDIR, "it is a folder", "Choose a file.", "Choose a file."},
    {"ENOTDIR", -ENOTDIR, "a part of its path is not a folder", "Choose another file.",
     "Choose another file."},
    {"ENAMETOOLONG", -ENAMETOOLONG, "its name is too long", "Choose a shorter name.",
     "Choose a shorter name."},
    {"EIO", -EIO, "the disk failed to read or write it", "Check the disk, or choose another folder.",
     "Check the disk, or choose another folder."},
    {"EMFILE", -EMFILE, "too many files are open", "Close some windows or programs, and try again.",
     "Close some windows or programs, and try again."},
    {"ENFILE", -ENFILE, "too many files are open", "Close some windows or programs, and try again.",
     "Close some windows or programs, and try again."},
    {"ELOOP", -ELOOP, "it is a loop of links", "Choose another file.", "Choose another file."},
    {"EFBIG", -EFBIG, "it would grow larger than its file system allows", "Choose another folder.",
     "Choose another folder."},
    {"EBUSY", -EBUSY, "another program is using it", "Close that program, and try again.",
     "Close that program, and try again."},
    {"NotPlainFile", kNotPlainFile, "it is not a plain file (it is a FIFO, a socket or a device)",
     "Choose a plain file.", "Choose a plain file."},
    {"EXDEV", -EXDEV, "invalid cross-device link", "Try again, or choose another file.",
     "Try again, or choose another file."},  // the system's words for the rest
    {"HandleCode", kNotOpenForInput, "I/O error 104", "Try again, or choose another file.",
     "Try again, or choose another file."},
};

TEST(FileAdvice, EachErrorMetByEachCommandSaysWhatFailedWhyAndWhatToDo) {
  for (const Command& command : kCommands) {
    for (const Reason& reason : kReasons) {
      SCOPED_TRACE(std::string(command.name) + " " + reason.name);
      const char* advice = command.writes ? reason.writeAdvice : reason.readAdvice;
      const std::string want = std::string(command.subject) + ": " +
                               (reason.why ? std::string(reason.why) + ". " : std::string()) + advice;
      EXPECT_EQ(MessageFor(FileError(reason.code, command.path), command.to), want);
      // The error box and the command line keep their own words.
      EXPECT_EQ(MessageFor(FileError(reason.code, command.path), Audience{}),
                FileError(reason.code).UserText());
      EXPECT_EQ(MessageFor(FileError(reason.code, command.path), kCommandLine),
                PlainFileErrorText(reason.code, command.path));
    }
  }
}

// A read-only file system is the folder's fault, whichever file was being written.
TEST(FileAdvice, AReadOnlyFolderIsNamedAndMadeWritable) {
  EXPECT_EQ(MessageFor(FileError(-EROFS, "/home/u/Contacts/info.dat"), kImport),
            "Tolvane cannot write in the folder Contacts: it is read-only. Make it writable, or "
            "choose another folder.");
  EXPECT_EQ(MessageFor(FileError(-EROFS, "/media/cdrom/out.vcf"), kExport),
            "Tolvane cannot write in the folder cdrom: it is read-only. Make it writable, or "
            "choose another folder.");
  EXPECT_EQ(FileAdvice(-EROFS, "out.vcf", FileUse::Write),
            "Tolvane cannot write in the current folder: it is read-only. Make it writable, or "
            "choose another folder.");
  EXPECT_EQ(FileAdvice(-EACCES, "/out.vcf", FileUse::Write),
            "Tolvane cannot write out.vcf in the folder /: permission denied. Make the folder "
            "writable, or choose another folder.");
}

}  // namespace
}  // namespace tolvane
