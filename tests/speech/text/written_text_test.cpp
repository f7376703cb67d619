/*
 * Checks the steps that make decoded text read as written text: joining two pieces, spacing marks
 * by language, tidying a single decode and closing a text with a full stop. Joining and spacing
 * depend on the language, so those cases carry a language code that typographyOf turns into the
 * rules to apply. Tidying and closing take just the text and share one case type. Each function is
 * called alone here, so no case relies on another step having run first.
 */
#include "speech/text/written_text.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Two pieces of text in spoken order and the single text they should make.
struct Join {
    const char* before;
    const char* after;
    const char* joined;
    // The language decides about capitals: joining "Ich sah," and "Hunde und Katzen." keeps the
    // "H" with "de" and lowers it with "en". Cases that name no language run under the English
    // rules, whatever language their words are in.
    const char* language = "en";

    // GoogleTest finds this by the argument's type and prints the two pieces when a case fails;
    // without it, it would print the struct's raw bytes. These cases have no names, just numbers,
    // so this text is what identifies one.
    friend void PrintTo(const Join& join, std::ostream* out) { *out << '"' << join.before << "\" + \"" << join.after << '"'; }
};

class WrittenJoin : public ::testing::TestWithParam<Join> {};

TEST_P(WrittenJoin, ReadsAsOneText) {
    EXPECT_EQ(joinedWritten(GetParam().before, GetParam().after, typographyOf(GetParam().language)),
              GetParam().joined);
}

// The end of the first piece decides the first letter of the second. After "best of times." the
// "it" gains a capital; after "In short," the "The" loses its own. A closing quote does not hide
// the sentence end before it. A name keeps its capital if either piece also has it in
// mid-sentence: "Elinor smiled." stays after "We met Elinor at home, and". Where marks meet, the
// one already there wins, and an ellipsis arriving alone after "It ended" closes it as a single
// full stop.
INSTANTIATE_TEST_SUITE_P(
    Joins, WrittenJoin,
    ::testing::Values(
        // Either side empty: the other as it is, without spaces at its ends.
        Join{"", "Hello there.", "Hello there."}, Join{" Hello there. ", "", "Hello there."}, Join{"", "", ""},
        // A sentence end: the next begins with a capital.
        Join{"It was the best of times.", "it was the worst of times.",
             "It was the best of times. It was the worst of times."},
        Join{"Was it?", "yes.", "Was it? Yes."}, Join{"Stop!", "now.", "Stop! Now."},
        Join{"He said \"go.\"", "then he went.", "He said \"go.\" Then he went."},
        Join{"Well\u2026", "maybe.", "Well\u2026 Maybe."},
        Join{"It was over.", "\u00e9t\u00e9 came.", "It was over. \u00c9t\u00e9 came."},
        // Mid-sentence: a sentence-start capital goes, the model's own stay.
        Join{"In short,", "The period was so far.", "In short, the period was so far."},
        Join{"We had everything before us", "We had nothing.", "We had everything before us we had nothing."},
        Join{"Yes;", "It is.", "Yes; it is."}, Join{"Then,", "I went home.", "Then, I went home."},
        Join{"Then,", "I'm home.", "Then, I'm home."},
        Join{"Then,", "NASA called.", "Then, NASA called."},
        Join{"Then,", "\u00c9t\u00e9 came.", "Then, \u00e9t\u00e9 came."},
        Join{"We met Elinor at home, and", "Elinor smiled.", "We met Elinor at home, and Elinor smiled."},
        Join{"Then,", "Elinor smiled, and Elinor left.", "Then, Elinor smiled, and Elinor left."},
        // Punctuation that opens the next text: dropped after a mark, else it closes the word before.
        Join{"In short,", ", the period.", "In short, the period."},
        Join{"In short,", ". The period.", "In short, the period."},
        Join{"The end.", ". And then?", "The end. And then?"},
        Join{"In short", ", the period.", "In short, the period."},
        Join{"It ended", ". Then it began.", "It ended. Then it began."},
        Join{"It ended", "...", "It ended."}, Join{"It ended.", ",", "It ended."}));

// The languages the multilingual model serves: elisions, guillemets, Spanish
// opening marks and Cyrillic capitals hold across a join.
INSTANTIATE_TEST_SUITE_P(
    Languages, WrittenJoin,
    ::testing::Values(Join{"C'est l'heure.", "d'accord.", "C'est l'heure. D'accord."},
                      Join{"Il a dit « bonjour ».", "et puis", "Il a dit « bonjour ». Et puis"},
                      Join{"¿Qué tal?", "bien, gracias.", "¿Qué tal? Bien, gracias."},
                      Join{"¡Hola!", "¿Cómo estás?", "¡Hola! ¿Cómo estás?"},
                      Join{"Hola,", "¿qué tal?", "Hola, ¿qué tal?"},
                      Join{"Привет.", "как дела?",
                           "Привет. Как дела?"},
                      Join{"Wie geht's", "dir?", "Wie geht's dir?"},
                      Join{"Das ist gut,", "Und schön.", "Das ist gut, und schön."},
                      // German nouns keep their capital; words never a noun lose it.
                      Join{"Ich sah,", "Hunde und Katzen.", "Ich sah, Hunde und Katzen.", "de"},
                      Join{"Das ist gut,", "Und schön.", "Das ist gut, und schön.", "de"},
                      Join{"Dann kam", "Der Zug.", "Dann kam der Zug.", "de"},
                      Join{"Ich ging,", "Über die Brücke.", "Ich ging, über die Brücke.", "de"},
                      Join{"Ich sah,", "Hunde und Katzen.", "Ich sah, hunde und Katzen."}));

// A text before and after the spacing rules of one language.
struct Typeset {
    const char* language;
    const char* text;
    const char* typeset;
};

class Typesetting : public ::testing::TestWithParam<Typeset> {};

// French writes a no-break space before its tall marks, whether or not the
// model put a space there; other languages none.
TEST_P(Typesetting, SpacesTallMarksAsTheLanguageWrites) {
    // The expected texts spell the no-break spaces as escapes, since they look like ordinary
    // spaces in an editor.
    EXPECT_EQ(inTypography(GetParam().text, typographyOf(GetParam().language)), GetParam().typeset);
}

// The colon gets the wide no-break space U+00A0; the question mark, exclamation mark and semicolon
// get the narrow U+202F. A run of marks gets one space before its first, so "Quoi?!" has none
// inside. The colon in "10:30" stands between digits and is left alone, as is a mark with no word
// before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typesetting,
    ::testing::Values(Typeset{"fr", "Vraiment?", "Vraiment\u202F?"}, Typeset{"fr", "Vraiment ?", "Vraiment\u202F?"},
                      Typeset{"fr", "Attention : il pleut; rentrez!",
                              "Attention\u00A0: il pleut\u202F; rentrez\u202F!"},
                      Typeset{"fr", "Quoi?! Il est 10:30.", "Quoi\u202F?! Il est 10:30."},
                      Typeset{"fr", "? Oui.", "? Oui."}, Typeset{"fr", "", ""},
                      Typeset{"en", "Really? Yes: at 10:30!", "Really? Yes: at 10:30!"},
                      Typeset{"de", "Wirklich?", "Wirklich?"}));

// Input and expected output for a function that takes just a text; the WrittenText and SentenceEnd
// suites both use it.
struct Tidy {
    const char* written;
    const char* tidied;

    // Shows the input in failure messages in place of the struct's bytes.
    friend void PrintTo(const Tidy& tidy, std::ostream* out) { *out << '"' << tidy.written << '"'; }
};

class WrittenText : public ::testing::TestWithParam<Tidy> {};

TEST_P(WrittenText, HasOneMarkWhereTheModelWroteSeveralAndACapitalAfterASentenceEnd) {
    EXPECT_EQ(asWritten(GetParam().written), GetParam().tidied);
}

// Of several marks in a row one stays, and a sentence end beats a comma: "Was it?. yes,." gives
// "Was it? Yes." An ellipsis counts as one mark and is kept whole. Marks before the first word go,
// runs of spaces shrink to one, and the points and commas inside "3.5" and "2,000" are no marks at
// all.
INSTANTIATE_TEST_SUITE_P(
    Decodes, WrittenText,
    ::testing::Values(Tidy{"It was the best of times.", "It was the best of times."},
                      Tidy{"In short,, the period.", "In short, the period."},
                      Tidy{"In short, , the period.", "In short, the period."},
                      Tidy{"before us . we were", "before us. We were"},
                      Tidy{"before us. we were all", "before us. We were all"},
                      Tidy{"Was it?. yes,.", "Was it? Yes."}, Tidy{"Well... maybe.", "Well... Maybe."},
                      Tidy{"  Mr. Dashwood  had   then ", "Mr. Dashwood had then"},
                      Tidy{". , It began.", "It began."}, Tidy{"3.5 metres, 2,000 people.", "3.5 metres, 2,000 people."},
                      Tidy{"", ""}));

class SentenceEnd : public ::testing::TestWithParam<Tidy> {};

// The function adds a full stop or nothing; it does not replace a mark that is there.
TEST_P(SentenceEnd, ClosesATextThatEndsInAWordAndLeavesAnyMark) {
    EXPECT_EQ(withSentenceEnd(GetParam().written), GetParam().tidied);
}

// A text that ends in a comma or a closing quote is left as it is, not just one that ends a
// sentence. Letters outside ASCII count as the end of a word, so "Ça a été" and "Как дела" get
// their full stop. An empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    EndedSpeech, SentenceEnd,
    ::testing::Values(Tidy{"10 of clubs", "10 of clubs."}, Tidy{"Go forward 10 meters", "Go forward 10 meters."},
                      Tidy{"It was the best of times.", "It was the best of times."},
                      Tidy{"Was it?", "Was it?"}, Tidy{"Well...", "Well..."}, Tidy{"He said \"yes\"", "He said \"yes\""},
                      Tidy{"five, five,", "five, five,"}, Tidy{"Ça a été", "Ça a été."},
                      Tidy{"Как дела", "Как дела."}, Tidy{"¿Qué tal?", "¿Qué tal?"}, Tidy{"", ""}));

}  // namespace
}  // namespace velmora::testing
