// The platform layer: everything the DOS machine gave the program, as one
// interface per service. Two backends provide them: SDL2 (platform/sdl/, the
// program kwarthel) and headless (platform/headless/, tests and kwtool).
// Nothing outside platform/ includes SDL or talks to the operating system for
// these services.
//
// Each service is declared in its own header:
//   display.h          text screen pages, glyphs, palette, cursor, retrace
//   input.h            held keys, typed-key queue, mouse
//   timer.h            the 500-per-second tick and waiting
//   expanded_memory.h  the emulated expanded-memory manager
//   memory_budget.h    conventional memory as a budget
//   files.h            case-insensitive files, masks, temporary files
//   audio.h            the speaker tone and the sound kit's output
#pragma once

namespace kw {

class Display;
class Input;
class Timer;
class ExpandedMemory;
class MemoryBudget;
class Files;
class Audio;

// The services of one backend. A backend owns them; code above the platform
// layer holds a Platform and reaches each service through it.
struct Platform {
    Display* display = nullptr;
    Input* input = nullptr;
    Timer* timer = nullptr;
    ExpandedMemory* ems = nullptr;
    MemoryBudget* memory = nullptr;
    Files* files = nullptr;
    Audio* audio = nullptr;
};

}  // namespace kw
