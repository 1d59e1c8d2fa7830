#pragma once

namespace quillo::input {

// A text format toggled from the keyboard (Command-B, -I, -U); never stored.
enum class FormatShortcut { bold, italic, underline };

} // namespace quillo::input
