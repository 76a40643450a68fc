// Text conversions between the game's UTF-8 strings and Java strings.
//
// Java strings are UTF-16. The JNI "UTF" functions (GetStringUTFChars, NewStringUTF) use
// *modified* UTF-8 instead of the real thing: U+0000 is written C0 80 and a character outside the
// BMP as two 3-byte surrogate halves. Neither is valid UTF-8, so a JSON parser refuses them. The
// JNI layer therefore converts through UTF-16 itself with these functions.
#pragma once

#include <cstddef>
#include <string>

namespace jni_text {

// UTF-16 code units → UTF-8. A surrogate pair becomes one 4-byte sequence, an unpaired surrogate
// becomes U+FFFD, U+0000 becomes a single NUL byte.
std::string utf16ToUtf8(const char16_t* units, std::size_t count);

// UTF-8 → UTF-16. Each maximal ill-formed subsequence (the Unicode "substitution of maximal
// subparts" practice) becomes one U+FFFD; overlong forms, encoded surrogates and values above
// U+10FFFF are ill-formed.
std::u16string utf8ToUtf16(const std::string& text);

// True when `text` means the same in UTF-8 and in modified UTF-8, so NewStringUTF may take it
// as it is: bytes 0x01–0x7F only.
bool isModifiedUtf8Safe(const std::string& text);

}  // namespace jni_text
