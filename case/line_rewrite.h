// A line the window rewrites from a dialog's fields keeps every part the
// user did not change, as it was written (Qt-free).
#pragma once
#include <string>
#include <string_view>

namespace solvarion {

// ORIGINAL: the line as the case holds it; SHOWN: the line the dialog builds
// from its fields as they were filled from ORIGINAL; NOW: the line it builds
// from the fields on OK. Returns ORIGINAL when NOW is SHOWN; otherwise NOW,
// in its order and with its separators, where each part NOW has as SHOWN had
// it is ORIGINAL's part in its bytes, a part whose key stayed keeps
// ORIGINAL's key, and a part of ORIGINAL the dialog has no field for (it
// shows it in the comment) is kept at the end of the body while the comment
// is unchanged. Parts: the comment (from the first "!" outside
// quotes; a leading "!" marks a disabled line, no comment) and the body's
// items between ";" and "," outside quotes, parentheses and brackets, the
// first item taken by place, the others by their key (the text before "=",
// blanks squeezed, any letter case).
std::string KeptRewrite(std::string_view original, std::string_view shown, std::string_view now);

// LINE without its comment (from the first "!" outside quotes after its
// start) and the blanks before it.
std::string WithoutComment(std::string_view line);

}  // namespace solvarion
