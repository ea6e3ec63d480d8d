/*
 * Turns names as the program gives them into paths on disk, then makes the system calls on those
 * paths with one shared policy for failures. A lookup walks a name part by part from the root or
 * the current directory, and opening, creating, removing and replacing start from its result. An
 * open file keeps a pointer back to the service that opened it, so its reads, writes and length
 * changes share the service's space allowance, injected errors and device handler. The service
 * must therefore outlive the use of its files. Names of temporary files are kept until they are
 * deleted, at the latest by the destructor.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace kw {

namespace fs = std::filesystem;

namespace {

// Folds only the ASCII letters, by hand, so the result does not depend on the locale: 'a' (97)
// becomes 65. Bytes outside a..z must be equal, so accented letters in UTF-8 names match only in
// the same case.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// One path component looked up in a directory: the exact name first, then
// any entry that differs only in letter case.
std::optional<fs::path> find_component(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = dir / name;
    // Looks at the entry itself and not at what it links to, so a link with a missing target still
    // counts as found. Trying the exact name first also lets it win over a neighbour that differs
    // only in case.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    // Without an exact match the first entry in directory order wins, and that order is
    // unspecified. A directory that cannot be read ends the loop through ec and gives no match.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (same_name(entry, name)) return it->path();
    }
    return std::nullopt;
}

}  // namespace

bool is_world_relative_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    size_t start = 0;
    // The bound includes name.size(), so a name ending in a separator is checked with an empty
    // last part. Only a whole part equal to ".." is refused: "a\..\b" fails, while "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool mask_matches(std::string_view mask, std::string_view name) {
    // Backtracking over the last '*' is enough for masks of one or more stars.
    size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == '?' || same_name(mask.substr(m, 1), name.substr(n, 1)))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            // Remembers the star and lets it stand for nothing at first. On a later mismatch it
            // takes one more character and matching restarts behind it. With "*.KWT" and "a.b.kwt"
            // the first dot matches, 'b' fails against 'K', and the star grows until it covers
            // "a.b".
            star = m++;
            resume = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), files_(other.files_) {
    // Ownership of the descriptor moves; without this both objects would close the same number,
    // which may by then belong to another file.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its descriptor is overwritten, or it would leak.
        // The self-assignment test keeps this from closing the very file being moved.
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        files_ = other.files_;
        other.fd_ = -1;
    }
    return *this;
}

size_t File::read(std::span<uint8_t> out) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    // One call may give fewer bytes than asked, so the loop goes on until the span is full, the
    // file ends or an error is not retried. An error then gives the count read so far, just like
    // the end of the file.
    while (done < out.size()) {
        ssize_t n = (files_ && files_->injected_failure())
                        ? -1
                        : ::read(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && files_ && files_->retry_after(errno, false)) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool File::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    if (files_ && files_->space_left_) {
        // The whole growth is charged before the first byte is written, so a write that does not
        // fit changes nothing. Writing 20 bytes at position 90 of a 100-byte file ends at 110 and
        // costs 10; overwriting inside the file costs nothing.
        uint64_t pos = position();
        uint64_t old_size = size();
        if (!files_->take_space(old_size, std::max(old_size, pos + bytes.size()))) return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = (files_ && files_->injected_failure())
                        ? -1
                        : ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && files_ && files_->retry_after(errno, true)) continue;
        // A result of zero also counts as failure, since going on without progress could loop
        // forever. Bytes written before the failure stay in the file.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::seek(uint64_t position) {
    return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

uint64_t File::position() const {
    if (fd_ < 0) return 0;
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    return p < 0 ? 0 : static_cast<uint64_t>(p);
}

uint64_t File::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool File::set_length(uint64_t length) {
    if (fd_ < 0) return false;
    if (files_ && !files_->take_space(size(), length)) return false;
    while (true) {
        // An injected failure skips the real call and has already set errno, so the tests below
        // treat both kinds alike.
        bool failed = (files_ && files_->injected_failure()) ||
                      ::ftruncate(fd_, static_cast<off_t>(length)) != 0;
        if (!failed) return true;
        if (errno == EINTR) continue;
        if (!files_ || !files_->retry_after(errno, true)) return false;
    }
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close harmless, which matters because the destructor closes again.
    fd_ = -1;
}

Files::Files() {
    std::error_code ec;
    current_dir_ = fs::current_path(ec).string();
    temp_dir_ = fs::temp_directory_path(ec).string();
    if (temp_dir_.empty()) temp_dir_ = "/tmp";
    name_state_ = std::random_device{}();
    // The random draw fills the upper half and the process id is mixed into the lower, so two
    // processes with the same draw still start from different states.
    name_state_ = (name_state_ << 32) ^ static_cast<uint64_t>(::getpid());
}

Files::~Files() {
    for (const std::string& path : temp_files_) ::unlink(path.c_str());
}

bool Files::set_current_directory(std::string_view dir) {
    std::optional<std::string> found = find(dir);
    std::error_code ec;
    if (!found || !fs::is_directory(*found, ec)) return false;
    // Stored with links and dots resolved, because later relative lookups start from this text.
    // The new directory is itself looked up from the old one.
    current_dir_ = fs::weakly_canonical(*found, ec).string();
    return true;
}

std::optional<std::string> Files::find(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    fs::path given(name);
    fs::path at = given.is_absolute() ? fs::path("/") : fs::path(current_dir_);
    // Each part must exist, and the result carries the spelling on disk: from "/data",
    // "WORLDS/A.KWT" can give "/data/worlds/a.kwt". Empty parts, as after a trailing slash, are
    // skipped.
    for (const fs::path& part : given.relative_path()) {
        std::string p = part.string();
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            // Steps back by text, without following links. The parent of the root is the root, so
            // extra ".." parts stay there.
            at = at.parent_path();
            continue;
        }
        std::optional<fs::path> next = find_component(at, p);
        if (!next) return std::nullopt;
        at = *next;
    }
    return at.string();
}

std::optional<std::string> Files::find_beside(std::string_view world_path,
                                              std::string_view name) const {
    if (!is_world_relative_name(name)) return std::nullopt;
    // DOS names may separate directories with a backslash.
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    fs::path dir = fs::path(world_path).parent_path();
    // A world path without a directory leaves the lookup to the current directory. With
    // "games/town.kwt" the name "MUSIC\A" is looked up as "games/MUSIC/A".
    if (dir.empty()) return find(relative);
    return find((dir / relative).string());
}

std::string Files::full_path(std::string_view name) const {
    fs::path given(name);
    if (given.is_absolute()) return given.string();
    return (fs::path(current_dir_) / given).string();
}

File Files::open(std::string_view name, OpenMode mode) {
    std::optional<std::string> path = find(name);
    if (!path) return File();
    int fd = open_file(*path, mode == OpenMode::READ ? O_RDONLY : O_RDWR, mode != OpenMode::READ);
    if (fd < 0) return File();
    return File(fd, *path, this);
}

File Files::create(std::string_view name) {
    std::optional<std::string> existing = find(name);
    std::string path = existing ? *existing : full_path(name);
    int fd = open_file(path, O_RDWR | O_CREAT, true);
    if (fd < 0) return File();
    File file(fd, path, this);
    // The open call does not truncate, so emptying an old file goes through the same injected
    // errors and handler as any length change. If it fails, the local file closes itself on
    // return.
    if (!file.set_length(0)) return File();
    return file;
}

bool Files::remove(std::string_view name) {
    std::optional<std::string> path = find(name);
    return path && ::unlink(path->c_str()) == 0;
}

std::vector<DirEntry> Files::list(std::string_view mask, std::string_view dir) const {
    std::vector<DirEntry> out;
    std::optional<std::string> where =
        dir.empty() ? std::optional<std::string>(current_dir_) : find(dir);
    if (!where) return out;
    std::error_code ec;
    for (fs::directory_iterator it(*where, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!mask_matches(mask, name)) continue;
        // Has its own error code because ec controls the loop: an entry whose type cannot be read
        // is listed as no directory and the listing goes on.
        std::error_code dec;
        out.push_back({name, it->is_directory(dec)});
    }
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::string Files::target_path(std::string_view name) const {
    if (std::optional<std::string> existing = find(name)) return *existing;
    fs::path given(full_path(name));
    // For a new file only the directory is matched by case: "WORLDS/New.kwt" becomes
    // "worlds/New.kwt" if that directory exists. If it is not found either, the path stays as
    // given.
    std::optional<std::string> dir = find(given.parent_path().string());
    return dir ? (fs::path(*dir) / given.filename()).string() : given.string();
}

File Files::create_beside(std::string_view name, std::string& path) {
    std::string target = target_path(name);
    // The same directory means the same file system as a rule, which rename needs to replace a
    // file in one step. This path does not join temp_files_, so the caller has to replace with it
    // or delete it.
    int fd = create_exclusive(fs::path(target).parent_path().string(), "~KWSAVXXXXXX", path);
    if (fd < 0) return File();
    // It takes the place of the old file, so it takes its permissions; a file
    // new to the directory gets those of the files the program creates.
    struct stat st {};
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    return File(fd, path, this);
}

bool Files::replace(const std::string& path, std::string_view name) {
    return ::rename(path.c_str(), target_path(name).c_str()) == 0;
}

bool Files::injected_failure() {
    if (injected_times_ <= 0) return false;
    --injected_times_;
    errno = injected_errno_;
    return true;
}

// Tells device errors from ordinary ones by errno and asks the handler only about the former. The
// direction matters for EIO alone: 10 while writing, 11 while reading.
bool Files::retry_after(int error, bool writing) {
    uint8_t device;
    switch (error) {
        case EROFS: device = DEVICE_WRITE_PROTECTED; break;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: device = DEVICE_NOT_READY; break;
        case EIO: device = writing ? DEVICE_WRITE_FAULT : DEVICE_READ_FAULT; break;
        default: return false;
    }
    if (!device_handler_) return false;
    bool retry = device_handler_(device);
    // The handler may make system calls of its own, so errno is put back for callers that examine
    // it after the failure.
    errno = error;
    return retry;
}

int Files::open_file(const std::string& path, int flags, bool writing) {
    while (true) {
        int fd = injected_failure() ? -1 : ::open(path.c_str(), flags | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (!retry_after(errno, writing)) return -1;
    }
}

int Files::create_exclusive(const std::string& dir, std::string_view pattern, std::string& path) {
    static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int fd = -1;
    // Only a name already taken leads to another try. Any other error stops at once, and errno
    // tells the caller which case it was. A pattern without an X would give the same name each
    // time.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(pattern);
        for (char& c : name) {
            if (c != 'X') continue;
            name_state_ = name_state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            // Takes high bits of the state, since the low bits of such a generator repeat after
            // short periods. The state lives on between calls, so the next file starts with other
            // letters.
            c = LETTERS[(name_state_ >> 33) % 36];
        }
        path = (fs::path(dir) / name).string();
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) break;
    }
    return fd;
}

std::optional<std::string> Files::create_temp(std::string_view pattern) {
    std::string path;
    int fd = create_exclusive(current_dir_, pattern, path);
    // EEXIST here means that the names tried were taken, not that the directory refused the file,
    // so only other errors lead to the temporary directory.
    if (fd < 0 && errno != EEXIST) fd = create_exclusive(temp_dir_, pattern, path);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    temp_files_.push_back(path);
    return path;
}

bool Files::remove_temp(const std::string& path) {
    const bool removed = ::unlink(path.c_str()) == 0;
    // A file that could not be deleted stays on the list, so that the end of
    // the service tries again.
    if (removed || errno == ENOENT) {
        // A file that was already gone is forgotten too, though the result is still false because
        // nothing was deleted here.
        auto it = std::find(temp_files_.begin(), temp_files_.end(), path);
        if (it != temp_files_.end()) temp_files_.erase(it);
    }
    return removed;
}

bool Files::take_space(uint64_t old_size, uint64_t new_size) {
    // Shrinking is free but gives nothing back. With 500 left, growing from 100 to 400 leaves 200;
    // growing on to 700 needs 300, fails and leaves the 200 as they are.
    if (!space_left_ || new_size <= old_size) return true;
    uint64_t growth = new_size - old_size;
    if (growth > *space_left_) return false;
    *space_left_ -= growth;
    return true;
}

}  // namespace kw
