// The JNI layer's own UTF-8 <-> UTF-16 conversions, against the Unicode standard's forms.
#include "jni_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size is passed along with the pointer, so a NUL unit inside the text is converted like the
// others instead of ending it.
std::string toUtf8(const std::u16string& units) {
  return jni_text::utf16ToUtf8(units.data(), units.size());
}

// U+00E9 needs two bytes, U+20AC three and U+1F600 four. The last two samples arrive as surrogate
// pairs, which must be joined into one code point before encoding.
TEST(JniText, Utf16ToUtf8EncodesEveryLength) {
  EXPECT_EQ(toUtf8(u"A"), "A");
  EXPECT_EQ(toUtf8(u"\u00e9"), "\xC3\xA9");
  EXPECT_EQ(toUtf8(u"\u20ac"), "\xE2\x82\xAC");
  EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(toUtf8(u"\U0010FFFF"), "\xF4\x8F\xBF\xBF");
}

TEST(JniText, Utf16NulIsOneNulByte) {
  const std::u16string units{u'a', u'\0', u'b'};
  // The count of 3 is needed: a string built from the bare literal would stop after "a".
  EXPECT_EQ(toUtf8(units), std::string("a\0b", 3));
}

TEST(JniText, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(toUtf8({char16_t(0xD83D)}), fffd);                               // high at the end
  EXPECT_EQ(toUtf8({char16_t(0xDE00), u'x'}), fffd + "x");                   // low alone
  EXPECT_EQ(toUtf8({char16_t(0xDE00), char16_t(0xD83D)}), fffd + fffd);      // reversed pair
  // The first high surrogate is replaced alone; the second must stay available to pair with 0xDE00
  // and give U+1F600.
  EXPECT_EQ(toUtf8({char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),  // high, then a pair
            fffd + "\xF0\x9F\x98\x80");
}

TEST(JniText, Utf8ToUtf16DecodesWellFormedText) {
  EXPECT_EQ(jni_text::utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            u"A\u00e9\u20ac\U0001F600");
  EXPECT_EQ(jni_text::utf8ToUtf16(std::string("a\0b", 3)), (std::u16string{u'a', u'\0', u'b'}));
  EXPECT_EQ(jni_text::utf8ToUtf16("\xF4\x8F\xBF\xBF"), u"\U0010FFFF");
}

TEST(JniText, Utf8IllFormedSequencesAreReplacedByMaximalSubparts) {
  const std::u16string r = u"\uFFFD";
  // The examples of the Unicode standard's "U+FFFD substitution of maximal subparts".
  EXPECT_EQ(jni_text::utf8ToUtf16("\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41"),
            r + r + r + r + r + r + r + r + u"A");
  // ED may be followed only by 80..9F, so these encoded surrogates break after each lead byte and
  // all eight bytes are replaced singly.
  EXPECT_EQ(jni_text::utf8ToUtf16("\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41"),
            r + r + r + r + r + r + r + r + u"A");
  EXPECT_EQ(jni_text::utf8ToUtf16("\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42"),
            r + r + r + r + r + u"A" + r + r + u"B");
  // E1 80, E2, F0 91 92 and F1 BF are each a valid beginning cut short, so nine bytes give four
  // replacements and the "A".
  EXPECT_EQ(jni_text::utf8ToUtf16("\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41"), r + r + r + r + u"A");
  // Modified UTF-8's NUL and a truncated sequence at the end.
  EXPECT_EQ(jni_text::utf8ToUtf16("\xC0\x80"), r + r);
  // E2 82 is one unfinished beginning and gives one replacement, whereas C0 can begin nothing and
  // leaves 80 to be replaced separately.
  EXPECT_EQ(jni_text::utf8ToUtf16("x\xE2\x82"), u"x" + r);
}

TEST(JniText, ModifiedUtf8SafeMeansAsciiWithoutNul) {
  EXPECT_TRUE(jni_text::isModifiedUtf8Safe(R"({"calling_method_name":"hideAd"})"));
  EXPECT_TRUE(jni_text::isModifiedUtf8Safe(""));
  EXPECT_FALSE(jni_text::isModifiedUtf8Safe(std::string("a\0b", 3)));
  EXPECT_FALSE(jni_text::isModifiedUtf8Safe("caf\xC3\xA9"));
  EXPECT_FALSE(jni_text::isModifiedUtf8Safe("\x7F\x80"));
}

}  // namespace
