// Files as the program sees them: names compared without regard to letter
// case (opening "QUELLAR.KWT" finds "quellar.kwt"), relative names taken from
// the current directory, and temporary files that are created exclusively,
// kept by their full path and deleted at the latest when the service ends.
//
// For tests, the service can be given a current directory of its own and an
// amount of disk space, past which writes and lengthening fail as on a full
// disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Files;

// Whether a name matches a mask such as "*.KWT" without regard to case: '*'
// stands for any run of characters, '?' for any one.
bool mask_matches(std::string_view mask, std::string_view name);

// Whether a file name that comes from a world (a robot command, a board's
// music) may be followed: not empty, not absolute, no ".." part. Such names
// name files beside the world, never elsewhere.
bool is_world_relative_name(std::string_view name);

struct DirEntry {
    std::string name;
    bool directory = false;
};

// Device errors as the program's critical-error box tells them apart (the
// numbers DOS gave its critical-error handler).
enum DeviceError : uint8_t {
    DEVICE_WRITE_PROTECTED = 0,  // a read-only file system
    DEVICE_NOT_READY = 2,        // no medium, no device
    DEVICE_WRITE_FAULT = 10,     // an input/output error while writing
    DEVICE_READ_FAULT = 11,      // an input/output error while reading
};

// Answers a device error: true to try the call again, false to let it fail.
// To end the program the handler throws (the fatal exit); the call has
// failed by then and nothing of it is left open.
using DeviceErrorHandler = std::function<bool(uint8_t error)>;

enum class OpenMode : uint8_t {
    READ,    // read only
    UPDATE,  // read and write, the file as it is
};

// An open file; closed when destroyed. Moves, never copies.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Reads up to out.size() bytes; the count read (short at the end).
    [[nodiscard]] size_t read(std::span<uint8_t> out);
    // Writes every byte or fails (disk full, device error).
    [[nodiscard]] bool write(std::span<const uint8_t> bytes);
    [[nodiscard]] bool seek(uint64_t position);
    uint64_t position() const;
    uint64_t size() const;
    // Makes the file exactly `length` bytes long (fails on a full disk).
    [[nodiscard]] bool set_length(uint64_t length);
    void close();

private:
    friend class Files;
    File(int fd, std::string path, Files* files) : fd_(fd), path_(std::move(path)), files_(files) {}
    int fd_ = -1;
    std::string path_;
    Files* files_ = nullptr;
};

class Files {
public:
    Files();
    ~Files();  // deletes every temporary file still there
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The directory relative names start from; the process's own at first.
    const std::string& current_directory() const { return current_dir_; }
    [[nodiscard]] bool set_current_directory(std::string_view dir);

    // The full path of an existing file or directory whose name matches
    // without regard to case, or none.
    [[nodiscard]] std::optional<std::string> find(std::string_view name) const;
    bool exists(std::string_view name) const { return find(name).has_value(); }
    // A name from a world, looked up in the directory of the world file
    // `world_path` (the current directory when it has none); none for a name
    // that may not be followed or that is not there.
    [[nodiscard]] std::optional<std::string> find_beside(std::string_view world_path,
                                                         std::string_view name) const;
    // Opens an existing file (found without regard to case).
    [[nodiscard]] File open(std::string_view name, OpenMode mode);
    // Creates a file, or empties an existing one of that name in any case;
    // a new file gets the name as given.
    [[nodiscard]] File create(std::string_view name);
    [[nodiscard]] bool remove(std::string_view name);
    // The entries of a directory (the current one for an empty name) whose
    // names match the mask, sorted by name; "." and ".." are left out.
    std::vector<DirEntry> list(std::string_view mask, std::string_view dir = {}) const;

    // Writing a file in place of another without ever leaving it half
    // written: create_beside makes a new file, exclusively, in the directory
    // that `name` lies in, and gives its full path; replace then gives it the
    // name (the file found without regard to case, else the name as given),
    // replacing that file in one step.
    [[nodiscard]] File create_beside(std::string_view name, std::string& path);
    [[nodiscard]] bool replace(const std::string& path, std::string_view name);

    // Creates an empty temporary file under a fresh name made from the pattern
    // (its X's replaced), never opening a file that was there; in the current
    // directory, or the system's temporary directory when the current one
    // cannot be written. The full path, or none.
    [[nodiscard]] std::optional<std::string> create_temp(std::string_view pattern = "~KWTMPXXXXXX");
    // Deletes a temporary file and forgets it; one that cannot be deleted now
    // is kept, and deleted when the service ends.
    [[nodiscard]] bool remove_temp(const std::string& path);
    const std::vector<std::string>& temp_files() const { return temp_files_; }
    void set_temp_directory(std::string_view dir) { temp_dir_ = dir; }

    // Device errors (a read-only file system, an input/output error) go to
    // the handler while one is set; every other error, and every device error
    // without a handler, is an ordinary failure for the caller.
    void set_device_error_handler(DeviceErrorHandler handler) {
        device_handler_ = std::move(handler);
    }
    // For tests: the next `times` system calls of open, read, write and
    // lengthening fail with this errno value.
    void inject_device_error(int errno_value, int times = 1) {
        injected_errno_ = errno_value;
        injected_times_ = times;
    }

    // Disk space left for growing files; none means as much as the disk has.
    void set_space_left(std::optional<uint64_t> bytes) { space_left_ = bytes; }
    std::optional<uint64_t> space_left() const { return space_left_; }

private:
    friend class File;
    std::string full_path(std::string_view name) const;
    // Where `name` is or would be created: the existing file, else the name
    // in its directory as found without regard to case.
    std::string target_path(std::string_view name) const;
    // Accounts for a file growing from `old_size` to `new_size`; false when
    // the disk is full.
    [[nodiscard]] bool take_space(uint64_t old_size, uint64_t new_size);
    [[nodiscard]] int create_exclusive(const std::string& dir, std::string_view pattern,
                                       std::string& path);
    // Sets errno and gives true when an injected error is due.
    bool injected_failure();
    // After a failed call: true when the handler wants it tried again.
    bool retry_after(int error, bool writing);
    [[nodiscard]] int open_file(const std::string& path, int flags, bool writing);

    std::string current_dir_;
    std::string temp_dir_;
    std::vector<std::string> temp_files_;
    std::optional<uint64_t> space_left_;
    uint64_t name_state_;
    DeviceErrorHandler device_handler_;
    int injected_errno_ = 0;
    int injected_times_ = 0;
};

}  // namespace kw
