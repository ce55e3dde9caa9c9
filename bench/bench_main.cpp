// The benchmark of make bench: each figure of the program at every size, side by side with
// its yardstick on the same file in the same run, the median of several repetitions.
//
//   tolvane_bench [--sizes 1000,10000,100000,1000000] [--reps 5] [--large-reps 5] [--seed 1]
//                 [--data build-bench/data] [--results build-bench/results]
//                 [--work build-bench/work] [--only NAME,NAME]
//
// The contact file of N records is DATA/contacts-N-SEED.dat, as generate_contacts writes it.
// --large-reps is the number of repetitions at 1,000,000 records and more; --only measures the
// figures named (delete-first-durable,edit-first-durable) and no others. The figures are
// printed as tables and as "ratio NAME RECORDS VALUE" lines ("bytes rss RECORDS VALUE"), and
// each is written to RESULTS/NAME.dat with its plot RESULTS/NAME.png.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "contacts/cores.h"
#include "app/application.h"
#include "app/main_window.h"
#include "bench/bench_tools.h"
#include "commands/form_layout.h"
#include "contacts/append_record.h"
#include "contacts/file_system.h"
#include "contacts/rewrite.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "entries/fetch_record.h"
#include "find/find_contacts.h"
#include "index/load_index.h"
#include "index/user_collation.h"

namespace tolvane::bench {
namespace fs = std::filesystem;
namespace {

struct Options {
  std::vector<std::size_t> sizes{1000, 10000, 100000, 1000000};
  int reps = 5;
  int largeReps = 5;
  unsigned long long seed = 1;
  std::string data = "build-bench/data";
  std::string results = "build-bench/results";
  std::string work = "build-bench/work";
  std::vector<std::string> only;  // empty: every figure
};

// The operating system's file system with its Sync calls skipped, for the figures without
// the flush to disk, or timed, for the flush itself.
class SyncSwitch final : public ForwardingFileSystem {
 public:
  bool skip = false;
  double syncSeconds = 0;
  // When a file is renamed onto `watched`, the moment that rename returned.
  std::string watched;
  std::optional<std::chrono::steady_clock::time_point> replacedAt;

  int Rename(const std::string& from, const std::string& to) override {
    const int r = ForwardingFileSystem::Rename(from, to);
    if (r == 0 && !watched.empty() && fs::weakly_canonical(to) == fs::weakly_canonical(watched))
      replacedAt = std::chrono::steady_clock::now();
    return r;
  }

  int Sync(int fd) override {
    if (skip) return 0;
    int r = 0;
    syncSeconds += Seconds([&] { r = ForwardingFileSystem::Sync(fd); });
    return r;
  }
  // Writing out early is part of the flush: skipped with it.
  int StartWriteback(int fd, std::int64_t offset, std::int64_t n) override {
    return skip ? 0 : ForwardingFileSystem::StartWriteback(fd, offset, n);
  }
};

SyncSwitch syncSwitch;

// Notes that a widget has been painted.
class PaintSpy final : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;  // the paint goes on to the widget
  }
};

// Processes events until `done`, for at most a minute.
void WaitUntil(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60000) throw std::runtime_error(what);
    QApplication::processEvents();
  }
}

// Shows the main window as the program does and waits until its list has been painted.
void ShowAndPaint(TForm1& form) {
  PaintSpy spy;
  form.indexList()->viewport()->installEventFilter(&spy);
  CentreOnScreen(&form);
  form.show();
  WaitUntil([&] { return spy.painted; }, "the main window was never painted");
  form.indexList()->viewport()->removeEventFilter(&spy);
}

// The desktop program beside this one (build-bench/app/tolvane).
std::string Tolvane() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "tolvane").string();
}

// A new process of the desktop program on the folder `dir`, on this process's platform
// (offscreen unless asked otherwise): the seconds from its start until the main window's list
// has first been painted.
double StartupSeconds(const std::string& dir) {
  return SecondsToFirstLine({Tolvane(), "-C", dir}, {"TOLVANE_EXIT_AFTER_FIRST_PAINT=1"});
}

// The desktop's Delete of record 1 in the real main window on `files`: the seconds from the
// click on Yes in its confirmation until the new info.dat has been renamed into place. The
// confirmation is answered once it has been painted, as a user answers what they see.
double DesktopDeleteSeconds(ContactFiles& files) {
  TForm1 form(files);
  ShowAndPaint(form);
  const std::size_t pos = form.index().list().PositionOf(1);
  QAbstractItemModel* model = form.indexList()->model();
  form.indexList()->selectionModel()->setCurrentIndex(model->index(static_cast<int>(pos), 0),
                                                      QItemSelectionModel::ClearAndSelect);
  std::optional<std::chrono::steady_clock::time_point> clickedAt;
  PaintSpy confirmPainted;
  QPointer<QWidget> confirm;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (clickedAt || !modal || !modal->isVisible()) return;
    if (modal != confirm) {
      confirm = modal;
      modal->installEventFilter(&confirmPainted);
      return;
    }
    if (!confirmPainted.painted) return;
    auto* yes = modal->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"));
    if (!yes) {  // then nothing is replaced, which is reported below
      modal->close();
      return;
    }
    clickedAt = std::chrono::steady_clock::now();
    yes->click();
  });
  poll.start();
  syncSwitch.watched = files.DataPath();
  syncSwitch.replacedAt.reset();
  form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();  // the whole command
  poll.stop();
  syncSwitch.watched.clear();
  if (!clickedAt || !syncSwitch.replacedAt) throw std::runtime_error("the desktop's Delete did not replace info.dat");
  return std::chrono::duration<double>(*syncSwitch.replacedAt - *clickedAt).count();
}

// The peer whose conversions of the same contacts are printed beside ours, when installed.
constexpr const char* kAbook = "/usr/bin/abook";

// The engine-only program beside this one that loads a folder's contact file and exits.
std::string LoadChild() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "load_child").string();
}

// The peak resident memory, in bytes, of a fresh process that loads the contact file of
// `dir`.
double LoadedPeakBytes(const std::string& dir) {
  std::string out;
  RunProcess({LoadChild(), dir}, &out);
  return std::stod(out);
}

// One person, as the Add command would append it.
Record NewPerson() {
  return Record{RecordKind::Person,
                {"Lindqvist", "Ren\xE9" "e", "Nee", "", "", "1984-06-02", "Storgatan 14",
                 "lgh 1102", "Malm\xF6", "", "Sweden", "211 34", "+46 40 123 45 67", "", "",
                 "Translator", "Nordlys Press AB", "renee.lindqvist@example.org",
                 "https://www.example.org/~reneel"},
                "Met at the book fair.\r\nPrefers e-mail."};
}

// The figures, filled in size by size.
class Bench {
 public:
  explicit Bench(Options options) : o_(std::move(options)) {
    Add("load", "LoadIndex into the label table and the sorted index", "wc -l on the same file",
        "LoadIndex", "wc -l");
    Add("load-process", "a fresh process of the engine alone that runs LoadIndex and exits",
        "a wc -l process on the same file", "load in a new process", "wc -l");
    Add("startup", "a new process of tolvane until its main window is first painted (offscreen)",
        "the same in an empty folder", "the records loaded", "an empty folder");
    Add("view-last", "FetchRecord of the last record", "wc -l on the same file",
        "FetchRecord of the last record", "wc -l");
    Add("find", "Find of a text that no record holds: info.dat read and searched", "wc -l on the same file",
        "ContactText + FindContacts", "wc -l");
    Add("delete-first", "CopyToBackup and DeleteRecord of record 1, without the flush to disk",
        "cp of the file there and back", "CopyToBackup + DeleteRecord", "cp A B; cp B A");
    Add("edit-first", "CopyToBackup and ReplaceRecord of record 1, without the flush to disk",
        "cp of the file there and back", "CopyToBackup + ReplaceRecord", "cp A B; cp B A");
    Add("flush", "the flush to disk of that Delete (every fsync of the rewrite)",
        "fsync of both copies of cp there and back", "the fsyncs of the Delete",
        "fsync after each cp");
    Add("delete-first-durable", "CopyToBackup and DeleteRecord of record 1, every flush included",
        "cp FILE X && sync X", "the Delete, flushed", "cp + sync");
    Add("edit-first-durable", "CopyToBackup and ReplaceRecord of record 1, every flush included",
        "cp FILE X && sync X", "the Edit, flushed", "cp + sync");
    Add("delete-desktop", "the main window's Delete of record 1, from the click on Yes until info.dat is replaced",
        "cp FILE X && sync X", "the desktop's Delete", "cp + sync");
    Add("add", "AppendRecord of one Person, flush to disk included", "the same on an empty file",
        "AppendRecord to the file", "AppendRecord to an empty file");
    Add("export", "ExportContacts of every record to vCard 3.0, written to a file",
        "cp of info.dat", "export to vCard 3.0", "cp");
    Add("import", "ImportFiles of that vCard file into an empty folder (one append, flushed)",
        "wc -l on the vCard file", "import of the vCard file", "wc -l");
    // The commands as the user runs them, each a new process, and the same work of abook.
    Add("export-process", "tolvane export -o FILE, a new process", "cp of info.dat",
        "tolvane export", "cp");
    Add("export-abook", "tolvane export -o FILE, a new process",
        "abook --convert of its own file of the same contacts to vCard", "tolvane export",
        "abook to vCard");
    Add("import-process", "tolvane import FILE into an empty folder, duplicates looked for",
        "a wc -l process on the vCard file", "tolvane import", "wc -l");
    Add("import-abook", "tolvane import FILE into an empty folder, duplicates looked for",
        "abook --convert of the vCard file to its own format", "tolvane import",
        "abook from vCard");
    Add("rss", "growth of peak resident memory from an empty file to the file loaded",
        "the size of the file", "peak memory growth per record", "file bytes per record", true);
  }

  void Run() {
    empty_ = o_.work + "/empty";
    fs::create_directories(empty_);
    std::fclose(std::fopen((empty_ + "/info.dat").c_str(), "wb"));
    emptyFiles_ = std::make_unique<ContactFiles>(empty_);
    { ContactFiles warm(empty_); TForm1 form(warm); ShowAndPaint(form); }  // fonts, pictures and styles load once
    for (const std::size_t n : o_.sizes) RunSize(n);
    fs::remove_all(empty_);
  }

  void Report() const {
    fs::create_directories(o_.results);
    std::vector<std::string> plots;
    std::printf("\ngrowth: the exponent of the figure's growth from the size before (1.00 is linear)\n");
    for (const Figure& f : figures_)
      if (!f.rows.empty()) PrintFigure(f);
    for (const Figure& f : figures_)
      if (f.rows.empty()) continue;
      else if (std::string png = WritePlot(f, o_.results); !png.empty()) plots.push_back(png);
    std::printf("\nresults in %s\n", fs::absolute(o_.results).c_str());
    for (const std::string& png : plots) std::printf("plot %s\n", png.c_str());
  }

 private:
  void Add(std::string name, std::string ours, std::string yardstick, std::string oursKey,
           std::string yardstickKey, bool bytes = false) {
    figures_.push_back(Figure{std::move(name), std::move(ours), std::move(yardstick),
                              std::move(oursKey), std::move(yardstickKey), bytes, {}});
  }
  Figure& Named(const std::string& name) {
    for (Figure& f : figures_)
      if (f.name == name) return f;
    throw std::logic_error("no figure " + name);
  }

  // Each repetition times our side, then the yardstick; after one untimed round when there
  // are several repetitions. Each side returns the seconds of what it timed.
  bool Wanted(const std::string& name) const {
    return o_.only.empty() || std::find(o_.only.begin(), o_.only.end(), name) != o_.only.end();
  }

  void Compare(const std::string& name, const std::function<double()>& ours,
               const std::function<double()>& yardstick, bool warmUp = true) {
    if (!Wanted(name)) return;
    std::fprintf(stderr, "  %-12s at %zu records\n", name.c_str(), records_);
    if (warmUp && reps_ > 1) {
      ours();
      yardstick();
    }
    std::vector<double> a, b;
    for (int i = 0; i < reps_; ++i) {
      a.push_back(ours());
      b.push_back(yardstick());
    }
    Named(name).rows.push_back(Row{records_, Median(a), Median(b), reps_});
  }

  // Our side, the yardstick and a peer program's doing of the same, each repetition, for two
  // figures: ours against the yardstick, and ours against the peer.
  void CompareWithPeer(const std::string& name, const std::string& peerName,
                       const std::function<double()>& ours, const std::function<double()>& yardstick,
                       const std::function<double()>& peer) {
    if (!Wanted(peerName)) return Compare(name, ours, yardstick);
    if (!Wanted(name)) return Compare(peerName, ours, peer);
    std::fprintf(stderr, "  %-12s at %zu records, and %s\n", name.c_str(), records_, peerName.c_str());
    if (reps_ > 1) {
      ours();
      yardstick();
      peer();
    }
    std::vector<double> a, b, c;
    for (int i = 0; i < reps_; ++i) {
      a.push_back(ours());
      b.push_back(yardstick());
      c.push_back(peer());
    }
    Named(name).rows.push_back(Row{records_, Median(a), Median(b), reps_});
    Named(peerName).rows.push_back(Row{records_, Median(a), Median(c), reps_});
  }

  double WcLines() const { return RunProcess({"wc", "-l", dat_}); }
  double CopyThereAndBack() const {
    return RunProcess({"cp", dat_, copy_}) + RunProcess({"cp", copy_, dat_});
  }
  // The rewrite left the old contents in info.bak: they go back in place. The retired backup
  // is released after the command, as the desktop does.
  void Restore() const {
    files_->ReleaseRetiredBackup();
    fs::rename(files_->BackupPath(), dat_);
  }

  void RunSize(std::size_t n) {
    records_ = n;
    reps_ = n >= 1000000 ? o_.largeReps : o_.reps;
    const std::string source =
        o_.data + "/contacts-" + std::to_string(n) + "-" + std::to_string(o_.seed) + ".dat";
    if (!fs::exists(source))
      throw std::runtime_error("no contact file " + source + ": run generate_contacts");
    dir_ = o_.work + "/" + std::to_string(n);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dat_ = dir_ + "/info.dat";
    copy_ = dir_ + "/copy.dat";
    fs::copy_file(source, dat_);
    const auto size = static_cast<std::int64_t>(fs::file_size(dat_));
    SyncAll();
    ReadWhole(dat_);
    WcLines();
    files_ = std::make_unique<ContactFiles>(dir_);
    index_ = std::make_unique<ContactIndex>();
    LoadIndex(*files_, *index_);
    if (index_->LabelCount() != n)
      throw std::runtime_error(source + " holds " + std::to_string(index_->LabelCount()) +
                               " records");

    std::fprintf(stderr, "%zu records, %lld bytes, %d repetitions\n", n,
                 static_cast<long long>(size), reps_);
    MeasureReads();
    MeasureRewrites();
    MeasureAdd(size);
    MeasureExchange();
    SyncAll();
    const std::string emptyFolder = o_.work + "/empty-folder";
    Compare("startup", [&] { return StartupSeconds(dir_); }, [&] {
      fs::remove_all(emptyFolder);
      fs::create_directories(emptyFolder);
      return StartupSeconds(emptyFolder);
    });
    fs::remove_all(emptyFolder);
    MeasureMemory(size);

    index_.reset();
    files_.reset();
    fs::remove_all(dir_);
  }

  void MeasureReads() {
    Compare("load", [&] {
      auto fresh = std::make_unique<ContactIndex>();
      return Seconds([&] { LoadIndex(*files_, *fresh); });  // not its destruction
    }, [&] { return WcLines(); });
    Compare("load-process", [&] { return RunProcess({LoadChild(), dir_}); },
            [&] { return WcLines(); });
    Compare("view-last", [&] {
      return Seconds([&] {
        if (!FetchRecord(*files_, *index_, records_)) throw std::runtime_error("no last record");
      });
    }, [&] { return WcLines(); });
    Compare("find", [&] {
      return Seconds([&] {
        const ContactText text(*files_);
        if (!FindContacts(text, "Nonexistent Person").hits.empty())
          throw std::runtime_error("a record holds the text that Find should not find");
      });
    }, [&] { return WcLines(); });
  }

  // Every sample starts with nothing dirty in the page cache, so that none pays for the
  // writes of the one before.
  void MeasureRewrites() {
    std::optional<Record> edited = FetchRecord(*files_, *index_, 1);
    if (!edited) throw std::runtime_error("record 1 has no known kind");
    edited->fields.back() = "https://www.example.org/edited";
    edited->notes += "\r\nEdited by the benchmark.";

    auto rewrite = [&](const std::function<void(Rewrite&)>& writeBack) {
      SyncAll();
      const double seconds = Seconds([&] {
        Rewrite r = CopyToBackup(*files_, index_->CheckFor(1));
        writeBack(r);
      });
      Restore();
      return seconds;
    };
    auto copies = [&] {
      SyncAll();
      return CopyThereAndBack();
    };
    syncSwitch.skip = true;
    Compare("delete-first", [&] { return rewrite([&](Rewrite& r) { r.DeleteRecord(1); }); }, copies);
    Compare(
        "edit-first", [&] { return rewrite([&](Rewrite& r) { r.ReplaceRecord(1, *edited); }); }, copies);
    syncSwitch.skip = false;

    Compare("flush", [&] {
      SyncAll();
      syncSwitch.syncSeconds = 0;
      CopyToBackup(*files_, index_->CheckFor(1)).DeleteRecord(1);
      Restore();
      return syncSwitch.syncSeconds;
    }, [&] {
      SyncAll();
      RunProcess({"cp", dat_, copy_});
      const double there = SyncFile(copy_);
      RunProcess({"cp", copy_, dat_});
      return there + SyncFile(dat_);
    }, false);

    // The whole command as the user waits for it: one durable copy is its yardstick.
    auto copyAndSync = [&] {
      fs::remove(copy_);
      SyncAll();
      return RunProcess({"cp", dat_, copy_}) + RunProcess({"sync", copy_});
    };
    Compare("delete-first-durable", [&] { return rewrite([&](Rewrite& r) { r.DeleteRecord(1); }); },
            copyAndSync);
    Compare("edit-first-durable",
            [&] { return rewrite([&](Rewrite& r) { r.ReplaceRecord(1, *edited); }); }, copyAndSync);
    Compare("delete-desktop", [&] {
      ContactFiles files(dir_);
      SyncAll();
      const double seconds = DesktopDeleteSeconds(files);
      Restore();
      return seconds;
    }, copyAndSync);
    fs::remove(copy_);
  }

  void MeasureAdd(std::int64_t size) {
    const Record person = NewPerson();
    SyncAll();
    auto append = [&](ContactFiles& files, std::int64_t oldSize) {
      const double seconds = Seconds([&] { AppendRecord(files, person); });
      fs::resize_file(files.DataPath(), static_cast<std::uintmax_t>(oldSize));
      SyncFile(files.DataPath());
      return seconds;
    };
    Compare("add", [&] { return append(*files_, size); }, [&] { return append(*emptyFiles_, 0); });
  }

  // Export to a file beside info.dat, then import that file into a fresh folder.
  void MeasureExchange() {
    const std::string vcf = dir_ + "/export.vcf";
    const std::string into = dir_ + "/imported";
    const auto exportAll = [&] {
      std::FILE* out = std::fopen(vcf.c_str(), "wb");
      ExportOptions options;
      ExportContacts(*files_, options, [&](std::string_view s) { std::fwrite(s.data(), 1, s.size(), out); });
      std::fclose(out);
    };
    Compare("export", [&] { return Seconds(exportAll); }, [&] { return RunProcess({"cp", dat_, copy_}); });
    fs::remove(copy_);
    if (!fs::exists(vcf)) exportAll();  // the file that the imports read, when export was not measured
    Compare("import", [&] {
      fs::remove_all(into);
      fs::create_directories(into);
      ContactFiles files(into);
      const std::vector<std::string> paths = {vcf};
      ImportOptions options;
      options.allowDuplicates = true;
      return Seconds([&] {
        if (ImportFiles(files, paths, options).imported != records_)
          throw std::runtime_error("the import lost records");
      });
    }, [&] { return RunProcess({"wc", "-l", vcf}); });
    fs::remove_all(into);
    MeasureCommands(vcf);
    fs::remove(vcf);
  }

  // The real program's export and import, and abook's conversions of the same contacts when
  // abook is installed.
  void MeasureCommands(const std::string& vcf) {
    const bool abook = fs::exists(kAbook);
    const std::string out = dir_ + "/command.vcf";
    const std::string into = dir_ + "/imported";
    const std::string abookFile = dir_ + "/addressbook";
    const std::string abookOut = dir_ + "/abook.vcf";
    // abook writes no file that is there already.
    auto fromVCard = [&] {
      fs::remove(abookFile);
      return RunProcess({kAbook, "--convert", "--informat", "vcard", "--infile", vcf, "--outformat",
                         "abook", "--outfile", abookFile});
    };
    if (abook && (Wanted("export-abook") || Wanted("import-abook"))) fromVCard();
    const auto exportCommand = [&] { return RunProcess({Tolvane(), "-C", dir_, "export", "-o", out}); };
    const auto copy = [&] { return RunProcess({"cp", dat_, copy_}); };
    if (abook) {
      CompareWithPeer("export-process", "export-abook", exportCommand, copy, [&] {
        fs::remove(abookOut);
        return RunProcess({kAbook, "--convert", "--informat", "abook", "--infile", abookFile,
                           "--outformat", "vcard", "--outfile", abookOut});
      });
    } else {
      Compare("export-process", exportCommand, copy);
    }
    fs::remove(copy_);
    fs::remove(out);
    fs::remove(abookOut);
    const auto importCommand = [&] {
      fs::remove_all(into);
      fs::create_directories(into);
      return RunProcess({Tolvane(), "-C", into, "import", vcf});
    };
    const auto lines = [&] { return RunProcess({"wc", "-l", vcf}); };
    if (abook) CompareWithPeer("import-process", "import-abook", importCommand, lines, fromVCard);
    else Compare("import-process", importCommand, lines);
    fs::remove_all(into);
    fs::remove(abookFile);
  }

  void MeasureMemory(std::int64_t size) {
    if (!Wanted("rss")) return;
    std::fprintf(stderr, "  %-12s at %zu records\n", "rss", records_);
    std::vector<double> growth;
    for (int i = 0; i < reps_; ++i)
      growth.push_back((LoadedPeakBytes(dir_) - LoadedPeakBytes(empty_)) /
                       static_cast<double>(records_));
    Named("rss").rows.push_back(Row{records_, Median(growth),
                                    static_cast<double>(size) / static_cast<double>(records_),
                                    reps_});
  }

  Options o_;
  std::vector<Figure> figures_;
  std::string empty_;
  std::unique_ptr<ContactFiles> emptyFiles_;
  // The size being measured.
  std::size_t records_ = 0;
  int reps_ = 1;
  std::string dir_, dat_, copy_;
  std::unique_ptr<ContactFiles> files_;
  std::unique_ptr<ContactIndex> index_;
};

std::vector<std::string> ParseNames(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

std::vector<std::size_t> ParseSizes(const std::string& text) {
  std::vector<std::size_t> sizes;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    sizes.push_back(std::stoul(text.substr(start, comma - start)));
    start = comma + 1;
  }
  return sizes;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  std::map<std::string, std::function<void(const std::string&)>> flags{
      {"--sizes", [&](const std::string& v) { o.sizes = ParseSizes(v); }},
      {"--reps", [&](const std::string& v) { o.reps = std::max(1, std::stoi(v)); }},
      {"--large-reps", [&](const std::string& v) { o.largeReps = std::max(1, std::stoi(v)); }},
      {"--seed", [&](const std::string& v) { o.seed = std::stoull(v); }},
      {"--data", [&](const std::string& v) { o.data = v; }},
      {"--results", [&](const std::string& v) { o.results = v; }},
      {"--work", [&](const std::string& v) { o.work = v; }},
      {"--only", [&](const std::string& v) { o.only = ParseNames(v); }},
  };
  for (int i = 1; i < argc; i += 2) {
    const auto flag = flags.find(argv[i]);
    if (flag == flags.end() || i + 1 >= argc)
      throw std::invalid_argument(std::string("bad option ") + argv[i]);
    flag->second(argv[i + 1]);
  }
  return o;
}

// The first three fields of /proc/loadavg: other work on the machine makes the figures noisy.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  // Offscreen unless another platform is asked for (xcb, to measure the windows on a real X
  // server).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetUpApplication(app);
  // Qt takes the user's locale for everything; the figures and the data files that scripts and
  // gnuplot read keep a decimal point in every language.
  std::setlocale(LC_NUMERIC, "C");
  SetFileSystem(&syncSwitch);
  UseUserCollation();
  std::printf("Tolvane benchmark: %u cores, medians of %d repetitions (%d at 1,000,000 records "
              "and more), seed %llu; load average %s\n", UsableCores(),
              options.reps, options.largeReps, options.seed, LoadAverage().c_str());
  const std::string locale = CollationLocaleName(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG"));
  std::printf("order of the list: %s\n", IcuLocaleOf(locale).empty() ? "root (C)" : locale.c_str());
  std::fflush(stdout);
  Bench bench(options);
  bench.Run();
  bench.Report();
  std::printf("load average at the end %s\n", LoadAverage().c_str());
  SetFileSystem(nullptr);
  return 0;
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
  try {
    return tolvane::bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tolvane_bench: %s\n", e.what());
    return 1;
  }
}
