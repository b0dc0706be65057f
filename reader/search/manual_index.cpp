#include "reader/search/manual_index.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <span>
#include <thread>

#include "reader/regular_file.h"

namespace search {
namespace fs = std::filesystem;
namespace {

// Pages read at once: every core for the one time a large manual is read, so the reader waits
// as little as the machine allows.
constexpr unsigned kMaxReaders = 16;
// Threads that match pages against a query: a few, since a search is short and the window waits
// for none of them.
constexpr std::size_t kMaxSearchers = 8;
// How often a long refresh reports how far it is.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// Reads a page's bytes as the parser asks for them; more than the largest page is a failure
// (the file grew while it was read).
int ReadSome(int fd, char* buffer, int size, std::size_t& total) {
  while (true) {
    const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    total += static_cast<std::size_t>(n);
    return total > kMaxPageBytes ? -1 : static_cast<int>(n);
  }
}

// What the walk finds: a page to read, or one that cannot be (`info` empty).
struct Found {
  std::string path;
  fs::path file;
  std::optional<struct stat> info;
};

using FileId = std::pair<dev_t, ino_t>;

// The folders above `root`, to "/", both as its path names them and as its links resolve: a link
// to one of them would take the walk through the manual's own folder again and far beyond it.
std::set<FileId> FoldersAbove(const fs::path& root) {
  std::set<FileId> above;
  std::error_code error;
  for (fs::path folder :
       {fs::absolute(root, error).lexically_normal(), fs::canonical(root, error)}) {
    if (folder.empty()) continue;
    while (folder.has_parent_path() && folder.parent_path() != folder) {
      folder = folder.parent_path();
      struct stat info {};
      if (::stat(folder.c_str(), &info) == 0) above.insert({info.st_dev, info.st_ino});
    }
  }
  return above;
}

struct Walk {
  std::vector<Found> found;
  bool capped = false;  // stopped at a cap: pages after these were not looked at
};

// Every page under `root` as the origin serves it: folders in order of depth, each folder's
// entries by name, links followed except to the root's own folder or one above it, every folder
// entered once (which also ends loops) and every file kept once, under the first path that
// reaches it; until the pages or their bytes reach a cap. The root's folders named in `left_out`
// are not entered, nor is a link to one of them under another name.
Walk WalkManual(const fs::path& root, const std::vector<std::string>& left_out,
                const IndexLimits& limits, const std::atomic<bool>* cancel) {
  Walk walk;
  std::vector<Found>& found = walk.found;
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return walk;
  std::set<FileId> folders = FoldersAbove(root), files;
  folders.insert({info.st_dev, info.st_ino});
  // As if entered already.
  for (const std::string& name : left_out)
    if (struct stat folder{};
        ::stat((root / name).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
      folders.insert({folder.st_dev, folder.st_ino});
  std::size_t bytes = 0;
  std::deque<std::pair<fs::path, std::string>> queue{{root, ""}};
  while (!queue.empty()) {
    if (cancel && cancel->load()) break;
    const auto [folder, prefix] = std::move(queue.front());
    queue.pop_front();
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
      names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
      fs::path file = folder / name;
      std::string path = prefix + name;
      const bool stat_failed = ::stat(file.c_str(), &info) != 0;
      if ((stat_failed || !S_ISDIR(info.st_mode)) && IsPageFileName(name) &&
          found.size() >= limits.max_pages) {
        walk.capped = true;
        return walk;
      }
      if (stat_failed) {
        // A link to nothing, or a loop of links: a page that cannot be read.
        if (IsPageFileName(name)) found.push_back({std::move(path), std::move(file), {}});
        continue;
      }
      if (S_ISDIR(info.st_mode)) {
        if (folders.insert({info.st_dev, info.st_ino}).second)
          queue.emplace_back(std::move(file), path + "/");
        continue;
      }
      if (!IsPageFileName(name)) continue;
      if (!S_ISREG(info.st_mode)) {
        found.push_back({std::move(path), std::move(file), {}});  // a pipe, a device
        continue;
      }
      if (!files.insert({info.st_dev, info.st_ino}).second) continue;
      // A page too large to read (it is skipped) costs the reading nothing.
      auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
      if (size > kMaxPageBytes) size = 0;
      if (bytes + size > limits.max_bytes) {
        walk.capped = true;
        return walk;
      }
      bytes += size;
      found.push_back({std::move(path), std::move(file), info});
    }
  }
  return walk;
}

// The memory freed goes back to the system: the allocator keeps freed blocks of every reading
// thread's arena otherwise, and a process that builds an index now and then grows with each.
void GiveMemoryBack() { ::malloc_trim(0); }

// A separator between a title's own words and the manual's: blanks around a dash, a bar, a
// colon or the like.
constexpr std::array<std::string_view, 11> kSeparators{
    "\u2014", "\u2013", "-", "|", "\u00b7", "\u2022", "::", ":", "\u00bb", "/", "~"};

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Where a separator ends when one starts at `at` (blanks after it required), else npos.
std::size_t SeparatorEnd(std::string_view title, std::size_t at) {
  for (const std::string_view separator : kSeparators) {
    if (title.substr(at, separator.size()) != separator) continue;
    std::size_t end = at + separator.size();
    if (end >= title.size() || !IsBlankByte(title[end])) continue;
    while (end < title.size() && IsBlankByte(title[end])) ++end;
    return end;
  }
  return std::string_view::npos;
}

// A title as a result shows it: a page's title may be as long as the page, a result's stays
// short (a hundred of them make one page of results).
constexpr std::size_t kMaxTitleBytes = 300;

std::string ResultTitle(const std::string& title) {
  if (title.size() <= kMaxTitleBytes) return title;
  std::size_t end = kMaxTitleBytes;
  while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
  return title.substr(0, end) + "\u2026";
}

// Pages matched a block at a time on a few threads: a large manual's search takes a fraction of
// one thread's time. `done(block)` is called for each block once it is matched. The threads
// write into one array made here, so no thread keeps memory of its own after the search.
std::vector<std::pair<PageMatch, PageView>> MatchPages(
    std::span<const PageView> pages, const SearchQuery& query,
    const std::function<void(std::span<const PageView>)>& done) {
  constexpr std::size_t kBlock = 256;
  const std::size_t blocks = (pages.size() + kBlock - 1) / kBlock;
  const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(
      std::thread::hardware_concurrency(), 1, std::clamp<std::size_t>(blocks, 1, kMaxSearchers)));
  std::vector<std::optional<PageMatch>> found(pages.size());
  std::vector<std::exception_ptr> failures(threads);
  std::atomic<std::size_t> next{0};
  const auto work = [&](std::size_t t) {
    try {
      for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
        const std::size_t first = b * kBlock, last = std::min(first + kBlock, pages.size());
        for (std::size_t i = first; i < last; ++i) found[i] = MatchPage(pages[i], query);
        done(pages.subspan(first, last - first));
      }
    } catch (...) {
      failures[t] = std::current_exception();
      next = blocks;
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::vector<std::pair<PageMatch, PageView>> matches;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (found[i]) matches.emplace_back(*found[i], pages[i]);
  return matches;
}

}  // namespace

std::string TitleAffix::Strip(const std::string& title) const {
  std::string_view shown(title);
  if (!suffix.empty() && shown.size() > suffix.size() && shown.ends_with(suffix))
    shown.remove_suffix(suffix.size());
  if (!prefix.empty() && shown.size() > prefix.size() && shown.starts_with(prefix))
    shown.remove_prefix(prefix.size());
  return std::string(shown);
}

TitleAffix SharedTitleAffix(const std::vector<std::string_view>& titles) {
  // Every way each title could end or begin with the manual's part, counted once a title: from
  // each of its last few separators to its end, from its start to each of its first few (a
  // manual's part holds one or two; a title made of separators costs no more than a few).
  constexpr std::size_t kCandidates = 4;
  std::map<std::string_view, std::size_t> suffixes, prefixes;
  for (const std::string_view title : titles) {
    std::vector<std::string_view> own_suffixes, own_prefixes;
    for (std::size_t at = 1; at < title.size(); ++at) {
      if (IsBlankByte(title[at]) || IsBlankByte(title[at - 1])) {
        // A suffix: from the blanks before a separator, with words before them.
        if (!IsBlankByte(title[at - 1])) {
          std::size_t sep = at;
          while (sep < title.size() && IsBlankByte(title[sep])) ++sep;
          const std::size_t end = SeparatorEnd(title, sep);
          if (end != std::string_view::npos && end < title.size())
            own_suffixes.push_back(title.substr(at));
        }
        continue;
      }
      // A prefix: words, then a separator (blanks before it or not) and its blanks.
      const std::size_t end = SeparatorEnd(title, at);
      if (end != std::string_view::npos && end < title.size() && own_prefixes.size() < kCandidates)
        own_prefixes.push_back(title.substr(0, end));
    }
    if (own_suffixes.size() > kCandidates)
      own_suffixes.erase(own_suffixes.begin(), own_suffixes.end() - kCandidates);
    // Each once: "a :: b" offers the same prefix at both colons.
    for (auto* own : {&own_suffixes, &own_prefixes}) {
      std::sort(own->begin(), own->end());
      own->erase(std::unique(own->begin(), own->end()), own->end());
    }
    for (const std::string_view s : own_suffixes) ++suffixes[s];
    for (const std::string_view p : own_prefixes) ++prefixes[p];
  }
  const auto most_shared = [&](const std::map<std::string_view, std::size_t>& counts) {
    std::string_view best;
    std::size_t best_count = 0;
    for (const auto& [affix, count] : counts)
      if (count > best_count || (count == best_count && affix.size() > best.size())) {
        best = affix;
        best_count = count;
      }
    return best_count >= 2 && best_count * 10 >= titles.size() * 9 ? std::string(best)
                                                                   : std::string();
  };
  return {most_shared(prefixes), most_shared(suffixes)};
}

// The bytes of pages being read, shared by the reading threads.
class ManualIndex::Budget {
 public:
  // Takes `bytes` of the budget, waiting while others hold it (a page larger than the whole
  // budget waits until it is read alone); false when cancelled meanwhile.
  bool Take(std::size_t bytes, const std::atomic<bool>* cancel) {
    bytes = std::min(bytes, kReadingBudget);
    std::unique_lock lock(mutex_);
    while (used_ + bytes > kReadingBudget) {
      if (cancel && cancel->load()) return false;
      freed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    used_ += bytes;
    return true;
  }
  void Give(std::size_t bytes) {
    {
      const std::lock_guard lock(mutex_);
      used_ -= std::min(bytes, kReadingBudget);
    }
    freed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t used_ = 0;
};

bool IsPageFileName(const fs::path& name) {
  std::string ext = name.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".html" || ext == ".htm" || ext == ".xhtml";
}

ManualIndex::ManualIndex(fs::path folder, IndexLimits limits, AnchorTexts anchor_texts,
                         PrebuiltSource prebuilt, std::vector<std::string> left_out)
    : folder_(std::move(folder)),
      left_out_(std::move(left_out)),
      limits_(limits),
      anchor_texts_(anchor_texts),
      prebuilt_source_(std::move(prebuilt)),
      folder_text_(std::make_unique<TextFolder>()) {}

ManualIndex::~ManualIndex() {
  if (entries_.empty()) return;
  entries_.clear();
  GiveMemoryBack();
}

ManualIndex::Stamp ManualIndex::StampOf(const struct stat& info) {
  const auto ns = [](const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  };
  return Stamp{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

bool ManualIndex::ReadPage(Job& job, TextFolder& folder, Budget& budget,
                           const std::atomic<bool>* cancel, PageDepth depth,
                           AnchorTexts anchor_texts) {
  // Opened without waiting, and read only if it is still a regular file.
  const RegularFile file(job.file.c_str());
  if (!file) return true;
  const auto size = static_cast<std::size_t>(std::max<off_t>(file.info().st_size, 0));
  if (size > kMaxPageBytes) return true;
  if (!budget.Take(size, cancel)) return false;
  std::size_t total = 0;
  PageFault fault = PageFault::Unparsable;
  std::optional<PageText> text = ExtractPageText(
      [&](char* buffer, int want) { return ReadSome(file.fd(), buffer, want, total); },
      {.cancel = cancel}, &fault);
  budget.Give(size);
  if (!text) return fault != PageFault::Cancelled;
  if (anchor_texts == AnchorTexts::Dropped)
    for (PageAnchor& anchor : text->anchors) std::string().swap(anchor.text);
  job.page = depth == PageDepth::Full ? IndexPage(job.path, std::move(*text), folder)
                                      : IndexAnchors(job.path, std::move(*text));
  return true;
}

void ManualIndex::Refresh(const Progress& progress, const std::atomic<bool>* cancel,
                          PageDepth depth) {
  // What the folder holds now, and which of it the index does not know as it is, or knows less
  // deeply than asked for.
  std::vector<Job> jobs;
  std::map<std::string, Entry> kept;
  Walk walk = WalkManual(folder_, left_out_, limits_, cancel);
  if (cancel && cancel->load()) return;  // a walk cut short would forget pages
  partial_ = walk.capped;
  if (!prebuilt_source_.file.empty()) {
    std::vector<PageStamp> stamps;
    stamps.reserve(walk.found.size());
    for (const Found& page : walk.found) {
      PageStamp stamp{.path = page.path};
      if (page.info) {
        const Stamp own = StampOf(*page.info);
        stamp = {page.path, true, static_cast<std::uint64_t>(own.size), own.modified_ns};
      }
      stamps.push_back(stamp);
    }
    if (UsePrebuiltFor(stamps)) return;
  }
  for (Found& page : walk.found) {
    if (!page.info) {
      kept.emplace(std::move(page.path), Entry{});
      continue;
    }
    const Stamp stamp = StampOf(*page.info);
    const auto known = entries_.find(page.path);
    if (known != entries_.end() && known->second.stamp == stamp &&
        (!known->second.page || known->second.page->depth >= depth)) {
      kept.emplace(page.path, std::move(known->second));
      continue;
    }
    jobs.push_back({std::move(page.path), std::move(page.file), stamp, std::nullopt});
  }
  const bool dropped = kept.size() + jobs.size() < entries_.size();
  entries_ = std::move(kept);
  if (!jobs.empty()) ReadJobs(jobs, progress, cancel, depth);
  if (!jobs.empty() || dropped) GiveMemoryBack();
  std::vector<std::string_view> titles;
  for (const auto& [path, entry] : entries_)
    if (entry.page && entry.page->depth == PageDepth::Full) titles.push_back(entry.page->title);
  title_affix_ = SharedTitleAffix(titles);
}

bool ManualIndex::UsePrebuiltFor(const std::vector<PageStamp>& pages) {
  // Said once a process, on standard error only: the reader sees the same results either way,
  // the first search only takes longer.
  const auto say = [&](const std::string& why) {
    std::fprintf(stderr,
                 "%s: the prebuilt index %s is not used (%s); the manual's pages are read\n",
                 program_invocation_short_name, prebuilt_source_.file.c_str(), why.c_str());
  };
  if (prebuilt_) {
    const bool unchanged = prebuilt_->Unchanged();
    if (unchanged && prebuilt_->Matches(pages)) return true;
    prebuilt_.reset();
    say(unchanged ? "the manual changed since it was opened" : "it was written over while in use");
    prebuilt_source_ = {};
    return false;
  }
  if (prebuilt_tried_) return false;
  prebuilt_tried_ = true;
  std::string error;
  std::unique_ptr<PrebuiltIndex> index =
      PrebuiltIndex::Open(prebuilt_source_.file, prebuilt_source_.prefix, &error, left_out_);
  if (!index) {
    if (!error.empty()) say(error);
    return false;
  }
  if (!index->Matches(pages)) {
    say("the manual changed since it was written");
    return false;
  }
  prebuilt_ = std::move(index);
  entries_.clear();
  std::vector<std::string_view> titles;
  titles.reserve(prebuilt_->Pages().size());
  for (const PageView& page : prebuilt_->Pages()) titles.push_back(page.title);
  title_affix_ = SharedTitleAffix(titles);
  return true;
}

bool ManualIndex::WritePrebuilt(const fs::path& file, std::string* error) const {
  if (prebuilt_) {
    if (error) *error = "the index is a prebuilt one already";
    return false;
  }
  std::vector<PrebuiltPage> pages;
  pages.reserve(entries_.size());
  for (const auto& [path, entry] : entries_) {
    if (entry.page && entry.page->depth != PageDepth::Full) {
      if (error) *error = "the pages were not read in full";
      return false;
    }
    pages.push_back({{path, entry.stamp != Stamp{}, static_cast<std::uint64_t>(entry.stamp.size),
                      entry.stamp.modified_ns},
                     entry.page ? &*entry.page : nullptr});
  }
  return WritePrebuiltIndex(pages, file, error);
}

void ManualIndex::ReadJobs(std::vector<Job>& jobs, const Progress& progress,
                           const std::atomic<bool>* cancel, PageDepth depth) {
  // The first report comes before any page is read: the reader sees at once how many there are,
  // and a cancel given then reads none.
  if (progress) progress(0, jobs.size());
  // Read the new and changed pages on a few threads, each with its own folder of text.
  std::atomic<std::size_t> next{0}, done{0};
  std::mutex mutex;
  std::condition_variable finished;
  const unsigned readers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1,
                                                std::min<std::size_t>(kMaxReaders, jobs.size()));
  std::vector<bool> read(jobs.size(), false);
  Budget budget;
  const auto work = [&] {
    TextFolder folder;
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      if (cancel && cancel->load()) break;
      if (!ReadPage(jobs[i], folder, budget, cancel, depth, anchor_texts_)) break;
      {
        const std::lock_guard lock(mutex);
        read[i] = true;
      }
      done.fetch_add(1);
    }
    finished.notify_all();
  };
  std::vector<std::jthread> threads;
  for (unsigned t = 0; t < readers; ++t) threads.emplace_back(work);
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, kProgressEvery, [&] {
      return done.load() == jobs.size() || (cancel && cancel->load());
    }))
      if (progress) {
        lock.unlock();
        progress(done.load(), jobs.size());
        lock.lock();
      }
  }
  threads.clear();  // joins
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (read[i]) entries_[jobs[i].path] = Entry{jobs[i].stamp, std::move(jobs[i].page)};
}

SearchResults ManualIndex::Search(std::string_view text, std::size_t from, std::size_t count) {
  SearchResults results;
  results.query = std::string(text);
  results.pages_searched = PageCount();
  results.pages_skipped = SkippedCount();
  results.partial = partial_;
  const SearchQuery query = ParseQuery(text, *folder_text_);
  results.query_shortened = query.shortened;
  if (query.empty()) return results;
  std::vector<PageView> read;
  std::span<const PageView> pages;
  if (prebuilt_) {
    pages = prebuilt_->Pages();
  } else {
    read.reserve(entries_.size());
    for (const auto& [path, entry] : entries_)
      if (entry.page && entry.page->depth == PageDepth::Full) read.emplace_back(*entry.page);
    pages = read;
  }
  std::vector<std::pair<PageMatch, PageView>> matches =
      MatchPages(pages, query, [&](std::span<const PageView> block) {
        if (prebuilt_) prebuilt_->Release(block);
      });
  results.total = matches.size();
  results.first = std::min(from, matches.size());
  // Only the places asked for are put in order, and only their excerpts made.
  const std::size_t last = results.first + std::min(count, matches.size() - results.first);
  const auto ranks_before = [](const auto& a, const auto& b) {
    return RanksBefore(a.first, a.second, b.first, b.second);
  };
  std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(last),
                    matches.end(), ranks_before);
  results.hits.reserve(last - results.first);
  for (std::size_t i = results.first; i < last; ++i) {
    const auto& [match, page] = matches[i];
    results.hits.push_back({std::string(page.path),
                            ResultTitle(title_affix_.Strip(std::string(page.title))),
                            MakeExcerpt(page, query, match, *folder_text_)});
  }
  // What the search read of a mapped index goes back to the system's file cache.
  if (prebuilt_) prebuilt_->ReleaseAll();
  return results;
}

void ManualIndex::ForEachPage(const std::function<void(const IndexedPage&)>& visit) const {
  for (const auto& [path, entry] : entries_)
    if (entry.page) visit(*entry.page);
}

void ManualIndex::ForEachView(const std::function<void(const PageView&)>& visit) const {
  if (!prebuilt_) {
    ForEachPage(visit);
    return;
  }
  for (const PageView& page : prebuilt_->Pages()) visit(page);
  // What the visit read of the file goes back to the system's file cache.
  prebuilt_->ReleaseAll();
}

std::size_t ManualIndex::PageCount() const {
  if (prebuilt_) return prebuilt_->Pages().size();
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& e) { return e.second.page.has_value(); }));
}

std::size_t ManualIndex::SkippedCount() const {
  return prebuilt_ ? prebuilt_->SkippedCount() : entries_.size() - PageCount();
}

std::size_t ManualIndex::Footprint() const {
  std::size_t bytes = sizeof(*this);
  if (prebuilt_) return bytes + prebuilt_->Footprint();
  for (const auto& [path, entry] : entries_) {
    // A map node: the key, the entry and the tree's links.
    bytes += sizeof(std::pair<const std::string, Entry>) + 4 * sizeof(void*) + path.capacity();
    if (entry.page) bytes += entry.page->Footprint() - sizeof(IndexedPage);
  }
  return bytes;
}

std::size_t ManualIndex::TextSize() const {
  std::size_t bytes = 0;
  if (prebuilt_) {
    for (const PageView& page : prebuilt_->Pages()) bytes += page.title.size() + page.body.size();
    return bytes;
  }
  for (const auto& [path, entry] : entries_)
    if (entry.page) bytes += entry.page->title.size() + entry.page->body.size();
  return bytes;
}

}  // namespace search
