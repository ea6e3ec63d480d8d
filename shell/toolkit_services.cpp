/*
 * Passes start-up's window and help requests on to the toolkit, and owns the printer and opener
 * that the toolkit's help uses once a help file is set.
 */
#include "shell/toolkit_services.h"

#include <memory>

#include "ui/windows.h"

namespace kw {

bool ToolkitWindows::init_window_buffers() {
    // The kw:: is needed: the plain name would find this member, which takes no argument.
    return kw::init_window_buffers(tk_);
}

void ToolkitWindows::free_window_buffers() {
    kw::free_window_buffers(tk_);
}

bool ToolkitWindows::draw_window(int x1, int y1, int x2, int y2, WindowColors colors, bool shadow,
                                 bool fill) {
    return kw::draw_window(tk_, x1, y1, x2, y2,
                           FrameColors{colors.light, colors.dark, colors.corner}, shadow, fill);
}

ToolkitHelp::ToolkitHelp(Toolkit& tk, Files* files) : tk_(tk), files_(files) {}

void ToolkitHelp::set_help_file(const std::string& path, World* world) {
    if (!files_ || path.empty()) return;
    printer_ = std::make_unique<FilePrinter>(*files_);
    opener_ = std::make_unique<HelpFileOpener>(tk_, *files_, path);
    // The opener gets a bare pointer; printer_ keeps the printer alive for it.
    opener_->printer = printer_.get();
    opener_->world = world;
    install_help(tk_, *opener_);
}

void ToolkitHelp::set_help_context(uint8_t topic) {
    tk_.help.context = topic;
}

void ToolkitHelp::context_help(uint8_t topic) {
    if (tk_.help_opener) tk_.help_opener->context_help(topic);
}

}  // namespace kw
