/*
 * Keeps a map from page path to parsed page in step with a folder on disk and answers searches
 * from it. Refresh walks the folder, moves entries whose stamp is unchanged into a new map, and
 * hands the rest to worker threads as jobs. The workers write only to their own job slots, and the
 * calling thread merges these into the map after joining them, so the map itself needs no lock.
 * Search matches and ranks the stored pages without touching the disk, so it sees the folder as
 * the last Refresh left it.
 */
#include "platform/gtk/reader/search/manual_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace search {
namespace fs = std::filesystem;
namespace {

// Pages read at once: every core for the one time a large manual is read, so the reader waits
// as little as the machine allows.
constexpr unsigned kMaxReaders = 16;
// How often a long refresh reports how far it is.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// Owns one descriptor, so each early return in ReadFile closes it. Copying is deleted because two
// owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::string> ReadFile(const fs::path& file) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  // Checks the opened descriptor rather than the path, so the answer holds for the very file that
  // is read.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (true) {
    // A full buffer also needs room for the read that reports the end, since a zero-length read
    // would return 0 as well. A 1000-byte file fills the buffer, grows it to 66536, reads 0 and is
    // trimmed back to 1000.
    if (got == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool IsInside(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(file, error);
  if (error) return false;
  // Compares whole path components, not characters: /manual2/a.html is not inside /manual.
  // `folder` must already be canonical, as `real` is.
  const auto [f, r] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
  return f == folder.end();
}

}  // namespace

bool IsPageFileName(const fs::path& name) {
  std::string ext = name.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes of a non-ASCII name can be.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".html" || ext == ".htm" || ext == ".xhtml";
}

ManualIndex::ManualIndex(fs::path folder)
    : folder_(std::move(folder)), folder_text_(std::make_unique<TextFolder>()) {}
ManualIndex::~ManualIndex() = default;

std::optional<ManualIndex::Stamp> ManualIndex::StampOf(const fs::path& file) {
  struct stat info {};
  // stat follows links, so a linked page is stamped by its target and a change there is noticed.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto ns = [](const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  };
  return Stamp{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

// Runs on a worker thread. On failure job.page stays empty, which Refresh stores as a skipped
// page.
void ManualIndex::ReadPage(Job& job, TextFolder& folder) {
  const std::optional<std::string> bytes = ReadFile(job.file);
  if (!bytes) return;
  std::optional<PageText> text = ExtractPageText(*bytes);
  if (!text) return;
  job.page = IndexPage(job.path, std::move(*text), folder);
}

void ManualIndex::Refresh(const Progress& progress, const std::atomic<bool>* cancel) {
  // What the folder holds now, and which of it the index does not know as it is.
  std::vector<Job> jobs;
  // Starts empty, so a path the walk doesn't meet again is dropped when this replaces entries_.
  std::map<std::string, Entry> kept;
  std::error_code error;
  std::error_code canonical_error;
  const fs::path real_folder = fs::canonical(folder_, canonical_error);
  for (fs::recursive_directory_iterator
           it(folder_, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    if (!IsPageFileName(entry.path().filename())) continue;
    std::string path = entry.path().lexically_relative(folder_).generic_string();
    // Taken before the page is read: if the file changes in between, the stored stamp is the older
    // one and the next refresh reads it again.
    const std::optional<Stamp> stamp = StampOf(entry.path());
    if (!stamp) {
      // A link to nothing, a device or a pipe: a page that cannot be read. A folder with a
      // page's name is no page at all.
      std::error_code ignored;
      if (!entry.is_directory(ignored)) kept.emplace(std::move(path), Entry{});
      continue;
    }
    // A link may lead out of the folder; the manual is what lies inside it.
    std::error_code link_error;
    if (entry.is_symlink(link_error) && (canonical_error || !IsInside(entry.path(), real_folder)))
      continue;
    const auto known = entries_.find(path);
    // A skipped page matches here too, so it isn't retried while its stamp stays the same.
    if (known != entries_.end() && known->second.stamp == *stamp) {
      kept.emplace(path, std::move(known->second));
      continue;
    }
    jobs.push_back({std::move(path), entry.path(), *stamp, std::nullopt});
  }
  entries_ = std::move(kept);
  if (jobs.empty()) return;

  // Read the new and changed pages on a few threads, each with its own folder of text.
  std::atomic<std::size_t> next{0}, done{0};
  std::mutex mutex;
  std::condition_variable finished;
  // hardware_concurrency may return 0, hence the lower bound of 1; jobs is not empty here, so the
  // upper bound is never below it. With 8 cores and 3 jobs, 3 threads start.
  const unsigned readers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1,
                                                std::min<std::size_t>(kMaxReaders, jobs.size()));
  std::vector<bool> read(jobs.size(), false);
  const auto work = [&] {
    TextFolder folder;
    // fetch_add hands each index to one worker only, so jobs[i] needs no lock.
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      if (cancel && cancel->load()) break;
      ReadPage(jobs[i], folder);
      {
        // std::vector<bool> packs its flags into shared words, so writing neighbouring flags from
        // two threads would be a data race.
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
    // wait_for returns false when the interval passes with pages still to read, and that is when
    // progress is reported, on the calling thread.
    while (!finished.wait_for(lock, kProgressEvery, [&] {
      return done.load() == jobs.size() || (cancel && cancel->load());
    }))
      if (progress) {
        // Unlocked so that workers can go on marking pages while the callback runs.
        lock.unlock();
        progress(done.load(), jobs.size());
        lock.lock();
      }
  }
  // After a cancel this still waits for the pages being read. Only then are `read` and the job
  // results safe to use without the lock.
  threads.clear();  // joins
  // A job left unread by a cancel gets no entry, so the next refresh takes it as new.
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (read[i]) entries_[jobs[i].path] = Entry{jobs[i].stamp, std::move(jobs[i].page)};
}

SearchResults ManualIndex::Search(std::string_view text) {
  SearchResults results;
  results.query = std::string(text);
  results.pages_searched = PageCount();
  results.pages_skipped = SkippedCount();
  const SearchQuery query = ParseQuery(text, *folder_text_);
  if (query.empty()) return results;
  // The pointers lead into entries_, which must not change until the excerpts are made.
  std::vector<std::pair<PageMatch, const IndexedPage*>> matches;
  for (const auto& [path, entry] : entries_)
    if (entry.page)
      if (std::optional<PageMatch> match = MatchPage(*entry.page, query))
        matches.emplace_back(*match, &*entry.page);
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return RanksBefore(a.first, *a.second, b.first, *b.second);
  });
  results.hits.reserve(matches.size());
  for (const auto& [match, page] : matches)
    results.hits.push_back(
        {page->path, page->title, MakeExcerpt(*page, query, match, *folder_text_)});
  return results;
}

void ManualIndex::ForEachPage(const std::function<void(const IndexedPage&)>& visit) const {
  for (const auto& [path, entry] : entries_)
    if (entry.page) visit(*entry.page);
}

std::size_t ManualIndex::PageCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& e) { return e.second.page.has_value(); }));
}

std::size_t ManualIndex::SkippedCount() const { return entries_.size() - PageCount(); }

std::size_t ManualIndex::Footprint() const {
  std::size_t bytes = sizeof(*this);
  for (const auto& [path, entry] : entries_) {
    // A map node: the key, the entry and the tree's links.
    bytes += sizeof(std::pair<const std::string, Entry>) + 4 * sizeof(void*) + path.capacity();
    // The IndexedPage object is already counted inside Entry, so only what it holds beyond its own
    // size is added.
    if (entry.page) bytes += entry.page->Footprint() - sizeof(IndexedPage);
  }
  return bytes;
}

std::size_t ManualIndex::TextSize() const {
  std::size_t bytes = 0;
  for (const auto& [path, entry] : entries_)
    if (entry.page) bytes += entry.page->title.size() + entry.page->body.size();
  return bytes;
}

}  // namespace search
