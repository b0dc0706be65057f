#include "reader/search/text_fold.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <climits>
#include <stdexcept>

namespace search {
namespace {

// NFKD with full case folding: compatibility forms (ligatures, full-width letters) and case fold
// away, default-ignorable characters (the zero-width non-joiner of Persian words, direction
// marks) vanish, and accents stand apart from their letters so that they can be dropped.
const icu::Normalizer2& CaseFoldDecomposition() {
  static const icu::Normalizer2* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n =
        icu::Normalizer2::getInstance(nullptr, "nfkc_cf", UNORM2_DECOMPOSE, status);
    if (U_FAILURE(status) || n == nullptr) throw std::runtime_error("ICU has no case folding data");
    return n;
  }();
  return *instance;
}

// Scripts whose combining marks are accents or vowel points a reader leaves out when typing:
// Latin and Greek accents, Arabic and Hebrew vowel points. Elsewhere (Japanese sound marks, Indic
// vowel signs) a mark makes another letter and stays.
bool DropsMarks(UScriptCode script) {
  switch (script) {
    case USCRIPT_LATIN:
    case USCRIPT_GREEK:
    case USCRIPT_CYRILLIC:
    case USCRIPT_ARABIC:
    case USCRIPT_HEBREW:
    case USCRIPT_SYRIAC:
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
      return true;
    default:
      return false;
  }
}

bool IsMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// A combining character that belongs to the character before it.
bool JoinsPrevious(UChar32 c) { return IsMark(c) || u_getCombiningClass(c) != 0; }

// Letters that readers type in one form and pages write in another: Arabic and Persian yeh and
// kaf, the Arabic stretching stroke, typographic apostrophes.
UChar32 Unify(UChar32 c) {
  switch (c) {
    case 0x064A:      // Arabic yeh
    case 0x0649:      // Arabic alef maksura
      return 0x06CC;  // Farsi yeh
    case 0x0643:      // Arabic kaf
      return 0x06A9;  // keheh
    case 0x0640:      // tatweel
      return U_SENTINEL;
    case 0x2018:
    case 0x2019:
    case 0x02BC:
      return '\'';
    default:
      return c;
  }
}

void AppendUtf8(std::string& out, UChar32 c) {
  char buf[U8_MAX_LENGTH];
  int32_t len = 0;
  U8_APPEND_UNSAFE(buf, len, c);
  out.append(buf, static_cast<std::size_t>(len));
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

UChar32 CodePointAt(std::string_view s, std::size_t pos) {
  int32_t i = static_cast<int32_t>(pos);
  UChar32 c = 0;
  U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
  return c;
}

UChar32 CodePointBefore(std::string_view s, std::size_t pos) {
  int32_t i = static_cast<int32_t>(pos);
  UChar32 c = 0;
  U8_PREV(s.data(), 0, i, c);
  return c;
}

// Scripts written without spaces between words, where a word may begin at any character.
bool WrittenWithoutSpaces(UChar32 c) {
  if (c < 0x0E00) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  switch (script) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return true;
    default:
      // The prolonged sound mark and the iteration marks are Common but belong to kana or Han.
      return uscript_hasScript(c, USCRIPT_HIRAGANA) || uscript_hasScript(c, USCRIPT_KATAKANA) ||
             uscript_hasScript(c, USCRIPT_HAN);
  }
}

// A character that is part of a word's letters, as opposed to the punctuation a word may hold.
bool IsWordLetter(UChar32 c) {
  return c >= 0 && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_isdigit(c) || IsMark(c));
}

}  // namespace

struct TextFolder::Impl {
  std::unique_ptr<icu::BreakIterator> words;
  const icu::Normalizer2& fold = CaseFoldDecomposition();
  icu::UnicodeString cluster, folded_cluster;

  Impl() {
    UErrorCode status = U_ZERO_ERROR;
    words.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !words) throw std::runtime_error("ICU has no word boundaries");
  }

  // Folds one word, text[begin, end), onto out, a unit per character with its marks.
  void FoldWord(std::string_view text, int32_t begin, int32_t end, std::string& out,
                std::vector<FoldUnit>* units) {
    const char* s = text.data();
    int32_t i = begin;
    while (i < end) {
      const int32_t unit_begin = i;
      const std::size_t folded_begin = out.size();
      UChar32 c = 0;
      U8_NEXT(s, i, end, c);
      if (c < 0) continue;  // not UTF-8: dropped
      // The plain case: an ASCII letter or digit without marks after it.
      UChar32 next = 0;
      if (i < end) {
        int32_t j = i;
        U8_NEXT(s, j, end, next);
      }
      if (c < 0x80 && (i >= end || !JoinsPrevious(next))) {
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      } else {
        cluster.remove();
        cluster.append(c);
        while (i < end) {
          int32_t j = i;
          U8_NEXT(s, j, end, next);
          if (next < 0 || !JoinsPrevious(next)) break;
          cluster.append(next);
          i = j;
        }
        UErrorCode status = U_ZERO_ERROR;
        fold.normalize(cluster, folded_cluster, status);
        if (U_FAILURE(status)) folded_cluster = cluster;
        UErrorCode script_status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &script_status);
        // Cyrillic short letters (й, ў) are letters of their own, not accented ones.
        const bool drop_marks =
            DropsMarks(script) && !(script == USCRIPT_CYRILLIC &&
                                    folded_cluster.indexOf(static_cast<char16_t>(0x0306)) >= 0);
        for (int32_t k = 0; k < folded_cluster.length();) {
          UChar32 f = folded_cluster.char32At(k);
          k += U16_LENGTH(f);
          if (drop_marks && IsMark(f)) continue;
          f = Unify(f);
          if (f == U_SENTINEL) continue;
          AppendUtf8(out, f);
        }
      }
      if (units)
        units->push_back({static_cast<std::size_t>(unit_begin), static_cast<std::size_t>(i),
                          folded_begin, out.size()});
    }
  }
};

TextFolder::TextFolder() : impl_(std::make_unique<Impl>()) {}
TextFolder::~TextFolder() = default;

void TextFolder::Fold(std::string_view text, std::string& out, const Notes& notes) {
  // ICU counts in 32 bits; a page's text never comes near that, and beyond it is left out.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) text = text.substr(0, INT32_MAX);
  std::size_t next_place = 0;
  const auto note_places = [&](std::size_t source) {
    if (!notes.places) return;
    std::vector<std::uint32_t>& places = *notes.places;
    for (; next_place < places.size() && places[next_place] <= source; ++next_place)
      places[next_place] = static_cast<std::uint32_t>(out.size());
  };
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  icu::BreakIterator& words = *impl_->words;
  words.setText(ut, status);
  if (U_SUCCESS(status)) {
    const std::size_t out_start = out.size();
    std::size_t last_checkpoint = out_start;
    bool pending_gap = false, gap_has_break = false;
    std::size_t gap_begin = 0;
    int32_t begin = words.first();
    for (int32_t end = words.next(); end != icu::BreakIterator::DONE;
         begin = end, end = words.next()) {
      if (words.getRuleStatus() < UBRK_WORD_NONE_LIMIT) {
        if (!pending_gap) gap_begin = static_cast<std::size_t>(begin);
        pending_gap = true;
        for (int32_t k = begin; k < end && !gap_has_break; ++k) gap_has_break = text[k] == '\n';
        continue;
      }
      note_places(static_cast<std::size_t>(begin));
      if (out.size() > out_start && pending_gap) {
        const std::size_t folded_begin = out.size();
        out.push_back(gap_has_break ? '\n' : ' ');
        if (notes.units)
          notes.units->push_back(
              {gap_begin, static_cast<std::size_t>(begin), folded_begin, out.size()});
        if (notes.checkpoints && out.size() - last_checkpoint >= notes.spacing) {
          notes.checkpoints->push_back(
              {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(out.size())});
          last_checkpoint = out.size();
        }
      }
      pending_gap = gap_has_break = false;
      impl_->FoldWord(text, begin, end, out, notes.units);
    }
  }
  note_places(static_cast<std::size_t>(-1));
  utext_close(ut);
}

bool IsMatchEnd(std::string_view folded, std::size_t pos) {
  if (pos >= folded.size() || static_cast<unsigned char>(folded[pos]) < 0x80) return true;
  const UChar32 next = CodePointAt(folded, pos);
  return next < 0 || !JoinsPrevious(next);
}

bool IsMatchStart(std::string_view folded, std::size_t pos) {
  if (pos == 0) return true;
  if (pos > folded.size()) return false;
  const char before = folded[pos - 1];
  if (IsAsciiSpace(before)) return true;
  if (pos < folded.size() && static_cast<unsigned char>(folded[pos]) >= 0x80 &&
      WrittenWithoutSpaces(CodePointAt(folded, pos)))
    return true;
  const UChar32 previous = CodePointBefore(folded, pos);
  return !IsWordLetter(previous) || WrittenWithoutSpaces(previous);
}

std::vector<std::size_t> FindMatches(std::string_view folded, std::string_view term,
                                     std::size_t limit) {
  std::vector<std::size_t> found;
  if (term.empty() || limit == 0) return found;
  for (std::size_t pos = folded.find(term); pos != std::string_view::npos;
       pos = folded.find(term, pos + 1))
    if (IsMatchStart(folded, pos) && IsMatchEnd(folded, pos + term.size())) {
      found.push_back(pos);
      if (found.size() >= limit) break;
    }
  return found;
}

}  // namespace search
