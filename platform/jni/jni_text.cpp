/*
 * Converts text between UTF-16 and UTF-8 by way of whole code points: each loop decodes one
 * character from its input, then hands it to an append helper that encodes it in the other form.
 * Malformed input never stops a conversion; it becomes a replacement character and decoding
 * resumes behind it. Nothing is shared between calls.
 */
#include "jni_text.h"

namespace jni_text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point up to 0x10FFFF that is not a surrogate and does not check this; utf16ToUtf8
// filters surrogates out first. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // The offset leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, giving D83D and DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::string utf16ToUtf8(const char16_t* units, std::size_t count) {
  std::string out;
  // Only a lower bound, since a unit can need up to three bytes; the string grows as required.
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t unit = units[i];
    // The bounds test must precede the read of units[i + 1], as a high surrogate may be the last
    // unit.
    if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      const char32_t low = units[++i];
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The well-formed ranges: the lead byte fixes the length and the range of the second byte;
    // every later byte is 80–BF.
    int trailing = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
      if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      c = lead & 0x07;
      if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
      if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    bool complete = true;
    for (int k = 0; k < trailing; ++k, ++next) {
      const unsigned char low = k == 0 ? secondLow : 0x80;
      const unsigned char high = k == 0 ? secondHigh : 0xBF;
      if (next >= size) {
        complete = false;
        break;
      }
      const unsigned char byte = static_cast<unsigned char>(text[next]);
      if (byte < low || byte > high) {
        complete = false;
        break;
      }
      c = (c << 6) | (byte & 0x3F);
    }
    // An incomplete sequence is replaced as a whole; the byte that broke it starts over.
    appendUtf16(out, complete ? c : kReplacement);
    // The breaking byte is not consumed, so E2 82 41 gives U+FFFD and then "A".
    i = next;
  }
  return out;
}

bool isModifiedUtf8Safe(const std::string& text) {
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below without
    // this cast.
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace jni_text
