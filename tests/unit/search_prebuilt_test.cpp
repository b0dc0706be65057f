// The prebuilt index: written from the pages, mapped in their place while it matches them, and
// dropped for the pages themselves (with one line on standard error) when the manual changed or
// the file is damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reader/search/manual_index.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/prebuilt_index_format.h"
#include "reader/search/topic_list.h"

namespace {

namespace fs = std::filesystem;
using namespace search;

// A bundle of its own: a Help folder (a blank and non-Latin letters in the bundle's name), and
// beside it the place of its prebuilt index.
class Bundle {
 public:
  Bundle() {
    root_ = fs::temp_directory_path() /
            ("prebuilt-test " + std::to_string(::getpid()) + "-" + std::to_string(counter_++) +
             " \u0441\u043f\u0440\u0430\u0432\u043a\u0430");
    fs::create_directories(help());
    Write("Help.html", "<title>Start \u2014 Manual</title><p>Welcome. See printing.</p>");
    Write("print/Printing.HTM",
          "<title>Printing a page \u2014 Manual</title><h1 id=print>Printing</h1><p>Ctrl+P."
          "<a name=paper></a><h2>Paper sizes</h2><p>Stra\u00dfe \u00dcber-Gr\u00f6\u00dfe A4.");
    Write("\u0444\u0430\u0439\u043b\u044b/page two.html",
          "<title>Other \u2014 Manual</title><p id=two>Printing, printing and printing again, "
          "\u691c\u7d22\u3067\u304d\u308b.</p>");
    Write("contents.html",
          "<title>Contents \u2014 Manual</title><ul><li><a href=a>Printing</a>"
          "<li><a href=b>Paper sizes and more</a></ul>");
    // A page the walk finds but cannot read: skipped, and counted either way.
    fs::create_symlink(help() / "gone.html", help() / "broken link.html");
  }
  ~Bundle() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  fs::path help() const { return root_ / "Help"; }
  fs::path index_file() const { return root_ / "Help.index"; }

  void Write(const std::string& path, const std::string& html) const {
    const fs::path file = help() / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << html;
  }

  // Writes the prebuilt index as the install step does.
  void WriteIndex() const {
    ManualIndex index(help(), {});
    index.Refresh();
    std::string error;
    ASSERT_TRUE(index.WritePrebuilt(index_file(), &error)) << error;
  }

  // An index of the bundle's pages (or of its folder `prefix`, "de/") that takes the prebuilt
  // index when it matches, as the viewer's do.
  std::unique_ptr<ManualIndex> Mapped(const std::string& prefix = "") const {
    return std::make_unique<ManualIndex>(help() / prefix, IndexLimits{}, AnchorTexts::Kept,
                                         PrebuiltSource{index_file(), prefix});
  }

  std::string IndexBytes() const {
    std::ifstream in(index_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void SetIndexBytes(const std::string& bytes) const {
    std::ofstream(index_file(), std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

// Everything a search shows, as one text, so that two indexes' answers compare whole.
std::string Shown(ManualIndex& index, const std::string& query, std::size_t from = 0) {
  const SearchResults r = index.Search(query, from, 2);
  std::ostringstream out;
  out << r.total << " of " << r.pages_searched << " (" << r.pages_skipped << " skipped) from "
      << r.first << (r.query_shortened ? " shortened" : "") << "\n";
  for (const SearchHit& hit : r.hits) {
    out << hit.path << " | " << hit.title << " | " << hit.excerpt.text << " |";
    for (const auto& [b, e] : hit.excerpt.marks) out << ' ' << b << '-' << e;
    out << " | " << hit.excerpt.first_match << (hit.excerpt.cut_before ? " <" : "")
        << (hit.excerpt.cut_after ? " >" : "") << "\n";
  }
  return out.str();
}

std::string Topics(const ManualIndex& index) {
  std::ostringstream out;
  WriteTopicList(index, out);
  for (const char* id : {"print", "paper", "two", "none"})
    for (const std::string& page : PagesHoldingId(index, id)) out << id << " on " << page << "\n";
  return out.str();
}

// A refresh of a new index of the bundle, with what it said on standard error.
std::string RefreshSaying(ManualIndex& index) {
  testing::internal::CaptureStderr();
  index.Refresh();
  return testing::internal::GetCapturedStderr();
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(PrebuiltIndex, AnswersEveryQueryAndTopicAsThePagesDo) {
  Bundle bundle;
  bundle.WriteIndex();
  ManualIndex live(bundle.help(), {});
  live.Refresh();
  const auto mapped_owner = bundle.Mapped();
  ManualIndex& mapped = *mapped_owner;
  EXPECT_EQ(RefreshSaying(mapped), "");
  ASSERT_TRUE(mapped.UsesPrebuilt());
  EXPECT_EQ(mapped.PageCount(), 4u);
  EXPECT_EQ(mapped.SkippedCount(), 1u);
  EXPECT_EQ(mapped.TextSize(), live.TextSize());
  // Words, case and accents folded, a phrase, a word start, a script without spaces, a page of
  // links ranked last, a term in no page, a later page of results, and nothing to search.
  for (const char* query : {"PRINTING", "strasse uber", "\"paper sizes\"", "print", "\u691c\u7d22",
                            "zzyzzx printing", "a4", "\u201cprinting again\u201d", ""})
    EXPECT_EQ(Shown(mapped, query), Shown(live, query)) << query;
  EXPECT_EQ(Shown(mapped, "printing", 2), Shown(live, "printing", 2));
  EXPECT_EQ(Topics(mapped), Topics(live));
  EXPECT_NE(Topics(mapped).find("#paper\tprint/Printing.HTM\tPaper sizes"), std::string::npos);
}

TEST(PrebuiltIndex, ALanguageFolderUsesItsPartOfTheWholeFoldersIndex) {
  Bundle bundle;
  bundle.Write("de/index.html", "<title>Start</title><p id=drucken>Drucken, Stra\u00dfe.</p>");
  bundle.Write("de/teil/seite.html", "<title>Seite</title><p>Noch einmal drucken.</p>");
  bundle.WriteIndex();
  ManualIndex live(bundle.help() / "de");
  live.Refresh();
  const auto mapped = bundle.Mapped("de/");
  EXPECT_EQ(RefreshSaying(*mapped), "");
  ASSERT_TRUE(mapped->UsesPrebuilt());
  EXPECT_EQ(mapped->PageCount(), 2u);
  for (const char* query : {"drucken", "strasse", "printing"})
    EXPECT_EQ(Shown(*mapped, query), Shown(live, query)) << query;
  EXPECT_EQ(Topics(*mapped), Topics(live));
  EXPECT_EQ(PagesHoldingId(*mapped, "drucken"), std::vector<std::string>{"index.html"});
}

TEST(PrebuiltIndex, IsWrittenOverAnOldOneAndNeverLeavesAPartOfItself) {
  Bundle bundle;
  bundle.SetIndexBytes("an old index");
  bundle.WriteIndex();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(bundle.help().parent_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Help", "Help.index"}));
  EXPECT_EQ(fs::status(bundle.index_file()).permissions() & fs::perms::others_read,
            fs::perms::others_read);
  // A folder it cannot be written into: a clear failure, nothing left.
  ManualIndex index(bundle.help(), {});
  index.Refresh();
  std::string error;
  EXPECT_FALSE(index.WritePrebuilt(bundle.help().parent_path() / "missing" / "Help.index", &error));
  EXPECT_FALSE(error.empty());
}

TEST(PrebuiltIndex, PageTimesKeptToTheSecondStillMatch) {
  // A package's archive keeps times to the second: the index, written before, still holds.
  Bundle bundle;
  bundle.WriteIndex();
  for (const auto& entry : fs::recursive_directory_iterator(bundle.help())) {
    if (entry.is_symlink()) continue;
    struct stat info {};
    ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
    const timespec times[2] = {{info.st_atim.tv_sec, 0}, {info.st_mtim.tv_sec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, 0), 0);
  }
  const auto mapped_owner = bundle.Mapped();
  ManualIndex& mapped = *mapped_owner;
  EXPECT_EQ(RefreshSaying(mapped), "");
  EXPECT_TRUE(mapped.UsesPrebuilt());
}

// Changes to the manual after its index was written, each of which makes the index stale.
struct Change {
  const char* what;
  std::function<void(const Bundle&)> make;
};

const Change kChanges[] = {
    {"a page rewritten at another time",
     [](const Bundle& b) {
       b.Write("Help.html", "<title>Start</title><p>Welcome, zzyzzx.</p>");
       const fs::path file = b.help() / "Help.html";
       fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
     }},
    {"a page of another size at the same time",
     [](const Bundle& b) {
       const fs::path file = b.help() / "Help.html";
       const auto time = fs::last_write_time(file);
       b.Write("Help.html", "<title>Start</title><p>Welcome, zzyzzx, and more.</p>");
       fs::last_write_time(file, time);
     }},
    {"a page added", [](const Bundle& b) { b.Write("new/zzyzzx.html", "<p>zzyzzx</p>"); }},
    {"a page removed", [](const Bundle& b) { fs::remove(b.help() / "contents.html"); }},
    {"an unreadable page made readable",
     [](const Bundle& b) {
       fs::remove(b.help() / "broken link.html");
       b.Write("broken link.html", "<p>zzyzzx</p>");
     }},
};

TEST(PrebuiltIndex, AChangedManualMakesItStaleAndThePagesAreRead) {
  for (const Change& change : kChanges) {
    Bundle bundle;
    bundle.WriteIndex();
    change.make(bundle);
    const auto index_owner = bundle.Mapped();
    ManualIndex& index = *index_owner;
    const std::string said = RefreshSaying(index);
    EXPECT_FALSE(index.UsesPrebuilt()) << change.what;
    EXPECT_EQ(Lines(said), 1u) << change.what << ": " << said;
    EXPECT_NE(said.find("Help.index"), std::string::npos) << said;
    ManualIndex live(bundle.help(), {});
    live.Refresh();
    EXPECT_EQ(Shown(index, "zzyzzx"), Shown(live, "zzyzzx")) << change.what;
    EXPECT_EQ(Shown(index, "printing"), Shown(live, "printing")) << change.what;
    // Said once: later refreshes read only what changed, quietly.
    EXPECT_EQ(RefreshSaying(index), "") << change.what;
  }
}

TEST(PrebuiltIndex, AManualThatChangesWhileOpenStopsUsingIt) {
  Bundle bundle;
  bundle.WriteIndex();
  const auto index_owner = bundle.Mapped();
  ManualIndex& index = *index_owner;
  index.Refresh();
  ASSERT_TRUE(index.UsesPrebuilt());
  EXPECT_EQ(index.Search("zzyzzx").total, 0u);
  kChanges[2].make(bundle);
  EXPECT_EQ(Lines(RefreshSaying(index)), 1u);
  EXPECT_FALSE(index.UsesPrebuilt());
  EXPECT_EQ(index.Search("zzyzzx").total, 1u);
  EXPECT_EQ(index.PageCount(), 5u);
  EXPECT_EQ(RefreshSaying(index), "");
}

TEST(PrebuiltIndex, AFileWrittenOverWhileInUseIsGivenUpUnread) {
  Bundle bundle;
  bundle.WriteIndex();
  const auto index = bundle.Mapped();
  index->Refresh();
  ASSERT_TRUE(index->UsesPrebuilt());
  // Cut short in place: reading the mapping past its new end would end the program.
  const std::string bytes = bundle.IndexBytes();
  bundle.SetIndexBytes(bytes.substr(0, 100));
  EXPECT_EQ(Lines(RefreshSaying(*index)), 1u);
  EXPECT_FALSE(index->UsesPrebuilt());
  ManualIndex live(bundle.help());
  live.Refresh();
  EXPECT_EQ(Shown(*index, "printing"), Shown(live, "printing"));
}

// Damage to the file, by what it does to the written bytes.
struct Damage {
  const char* what;
  std::function<void(std::string&)> make;
};

// The page table's first record, to damage one piece of it and make the digest agree again, as
// a file written on purpose would.
void DamageRecord(std::string& bytes, const std::function<void(prebuilt::PageRecord&)>& damage) {
  prebuilt::PageRecord record{};
  std::memcpy(&record, bytes.data() + sizeof(prebuilt::FileHeader), sizeof record);
  damage(record);
  std::memcpy(bytes.data() + sizeof(prebuilt::FileHeader), &record, sizeof record);
  prebuilt::FileHeader header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  header.digest = prebuilt::Digest(std::string_view(bytes).substr(0, header.data_offset));
  std::memcpy(bytes.data(), &header, sizeof header);
}

const Damage kDamages[] = {
    {"empty", [](std::string& b) { b.clear(); }},
    {"cut in its header", [](std::string& b) { b.resize(20); }},
    {"cut in its table", [](std::string& b) { b.resize(sizeof(prebuilt::FileHeader) + 100); }},
    {"cut in its text", [](std::string& b) { b.resize(b.size() - 10); }},
    {"longer", [](std::string& b) { b += "more"; }},
    {"another program's file", [](std::string& b) { b[0] = 'X'; }},
    {"another version", [](std::string& b) { b[8] = 9; }},
    {"a byte of its table changed",
     [](std::string& b) { b[sizeof(prebuilt::FileHeader) + 3] ^= 0x10; }},
    {"a piece past the end",
     [](std::string& b) {
       DamageRecord(b, [&](prebuilt::PageRecord& r) { r.body.offset = b.size() - 2; });
     }},
    {"a piece inside the table",
     [](std::string& b) { DamageRecord(b, [](prebuilt::PageRecord& r) { r.title.offset = 8; }); }},
    {"a length that wraps around",
     [](std::string& b) {
       DamageRecord(b, [](prebuilt::PageRecord& r) { r.body_folded.length = ~0ULL - 4; });
     }},
    {"checkpoints past the body",
     [](std::string& b) {
       DamageRecord(b, [](prebuilt::PageRecord& r) { r.checkpoints = r.body; });
     }},
    {"headings unaligned",
     [](std::string& b) {
       DamageRecord(b, [](prebuilt::PageRecord& r) { r.heading_spans = {r.body.offset | 1, 8}; });
     }},
    {"unknown flags",
     [](std::string& b) { DamageRecord(b, [](prebuilt::PageRecord& r) { r.flags |= 64; }); }},
};

TEST(PrebuiltIndex, ADamagedFileIsRefusedAndThePagesAreRead) {
  Bundle bundle;
  bundle.WriteIndex();
  const std::string written = bundle.IndexBytes();
  ManualIndex live(bundle.help(), {});
  live.Refresh();
  for (const Damage& damage : kDamages) {
    std::string bytes = written;
    damage.make(bytes);
    bundle.SetIndexBytes(bytes);
    std::string error;
    EXPECT_EQ(PrebuiltIndex::Open(bundle.index_file(), "", &error), nullptr) << damage.what;
    EXPECT_FALSE(error.empty()) << damage.what;
    const auto index_owner = bundle.Mapped();
    ManualIndex& index = *index_owner;
    const std::string said = RefreshSaying(index);
    EXPECT_FALSE(index.UsesPrebuilt()) << damage.what;
    EXPECT_EQ(Lines(said), 1u) << damage.what << ": " << said;
    EXPECT_EQ(Shown(index, "printing"), Shown(live, "printing")) << damage.what;
  }
  // No file at all is no fault: nothing is said.
  fs::remove(bundle.index_file());
  const auto index_owner = bundle.Mapped();
  ManualIndex& index = *index_owner;
  EXPECT_EQ(RefreshSaying(index), "");
  EXPECT_EQ(Shown(index, "printing"), Shown(live, "printing"));
}

TEST(PrebuiltIndex, LiesBesideTheManualsFolder) {
  EXPECT_EQ(PrebuiltIndexPathFor("/opt/app/Help"), fs::path("/opt/app/Help.index"));
  EXPECT_EQ(PrebuiltIndexPathFor("/opt/app/Help/"), fs::path("/opt/app/Help.index"));
  EXPECT_EQ(PrebuiltIndexPathFor("Help"), fs::path("Help.index"));
}

}  // namespace
