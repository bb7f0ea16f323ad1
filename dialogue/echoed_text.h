// Text that comes from outside (the arguments of the command line) as it is
// echoed in a message on standard error, where a terminal may show it: what
// the terminal would act on instead of showing is shown as '?'.
#pragma once

#include <string>
#include <string_view>

/// `text` with each of these characters shown as one '?': the C0 controls and
/// DEL, the C1 controls U+0080 ... U+009F (in UTF-8, C2 80 ... C2 9F), the
/// bidirectional embeddings, overrides and isolates U+202A ... U+202E and
/// U+2066 ... U+2069, and every byte that is no part of a well-formed UTF-8
/// character (a lone C1 byte, an overlong form, a surrogate, a character cut
/// short). Every other character is kept as it is.
std::string echoedText(std::string_view text);
