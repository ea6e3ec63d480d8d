// What Alt+P in the help viewer prints on: the printer. The program's printer
// is a text file in the current directory (HELP_PRINT_FILE): printing appends
// to it, the screen's characters (code page 437) written as UTF-8 and the
// printer's line end (10, 13) as one newline.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Files;

inline constexpr std::string_view HELP_PRINT_FILE = "KWTPRINT.TXT";

class HelpPrinter {
public:
    virtual ~HelpPrinter() = default;
    // False when the printer does not take the byte.
    virtual bool put(uint8_t byte) = 0;
    virtual bool flush() = 0;
};

// Prints a document as the printer shows it (help_viewer.h lists the
// translations); false when the printer stopped taking bytes.
bool print_help_document(std::span<const uint8_t> doc, HelpPrinter& printer);

// The printer as a text file, appended to; an open that fails refuses the
// first byte.
class FilePrinter : public HelpPrinter {
public:
    FilePrinter(Files& files, std::string_view name = HELP_PRINT_FILE)
        : files_(files), name_(name) {}
    bool put(uint8_t byte) override;
    bool flush() override;

private:
    Files& files_;
    std::string name_;
    std::string pending_;
    bool failed_ = false;
};

// Keeps what it is given, and refuses bytes past a limit.
class RecordingPrinter : public HelpPrinter {
public:
    explicit RecordingPrinter(size_t limit = SIZE_MAX) : limit_(limit) {}
    bool put(uint8_t byte) override {
        if (bytes.size() >= limit_) return false;
        bytes.push_back(byte);
        return true;
    }
    bool flush() override {
        ++flushes;
        return true;
    }
    std::vector<uint8_t> bytes;
    int flushes = 0;

private:
    size_t limit_;
};

}  // namespace kw
