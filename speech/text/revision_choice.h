#pragma once

#include <span>
#include <string>
#include <string_view>

#include "speech/text/heard_word.h"

namespace velmora {

// A decode that replaces earlier words of the same speech (a pause's
// revision with the context, the final at the stop) beside the text it
// replaces: what the earlier decodes wrote, as the reader saw it, and the
// words as the model wrote them, each marked where it was unsure (`heard`;
// none from a model that does not say).
// The revision's words stand: with the context the model hears each phrase
// with its sentence, and on the recordings the revised words are as good as
// the replaced ones or better (the partials in a crowd hold the room's
// talkers, which the revision leaves out, so fewer words are no sign of a
// worse decode). But past some length of context, or in noise, the model
// can write a sentence without its marks: a revision with fewer than half
// the marks of `replaced` keeps its words, each word the two share written
// as `replaced` writes it, with its marks and capitals (a capital that began
// a sentence there only where one still ends before it). A model can pass
// over a phrase, most often one that repeats the shape of the phrase before
// it ("it was the best of times, it was the worst of times"): four or more
// words of `replaced` between two words the revision shares with it, where
// the revision has none, come back as `replaced` wrote them. And the words
// the model doubted at the end of the revision, after the last word it
// shares with `replaced`, where `replaced` has none, are left out: there
// they are most often a talker's nearby ("ten of clubs, joined"). Elsewhere
// a doubted word stands: there the partials are no better, and a partial
// can miss the speaker's first word (measured in docs/benchmarks.md).
// Both are written texts (`asWritten`); so is the text that stands.
std::string revisionThatStands(std::string_view replaced, std::string_view revised,
                               std::span<const HeardWord> heard = {});

}  // namespace velmora
