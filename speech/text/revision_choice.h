#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A decode that replaces earlier words of the same speech (a pause's
// revision with the context, the final at the stop) beside the text it
// replaces: what the earlier decodes wrote, as the reader saw it. The model
// gives no confidence, so the choice rests on the written form of each.
// The revision's words stand: with the context the model hears each phrase
// with its sentence, and on the recordings the revised words are as good as
// the replaced ones or better (the partials in a crowd hold the room's
// talkers, which the revision leaves out, so fewer words are no sign of a
// worse decode). But past some length of context, or in noise, the model
// can write a sentence without its marks: a revision with fewer than half
// the marks of `replaced` keeps its words, each word the two share written
// as `replaced` writes it, with its marks and capitals (a capital that began
// a sentence there only where one still ends before it). And a model can
// pass over a phrase, most often one that repeats the shape of the phrase
// before it ("it was the best of times, it was the worst of times"): four or
// more words of `replaced` between two words the revision shares with it,
// where the revision has none, come back as `replaced` wrote them.
// Both are written texts (`asWritten`); so is the text that stands.
std::string revisionThatStands(std::string_view replaced, std::string_view revised);

}  // namespace velmora
