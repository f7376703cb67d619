#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The words of a whole dictation: the utterances the engine has finished,
// followed by the hypothesis for the one in progress.
class Transcript {
public:
    // Engine hypotheses may hold filler and silence tokens ("<sil>",
    // "[NOISE]", "++BREATH++") and pronunciation variants ("read(2)"); only
    // the plain words are kept. A dictionary in another encoding than UTF-8
    // gives words whose stray bytes become U+FFFD.
    void setCurrent(std::string_view hypothesis);
    // The current utterance is over; its words stay in the transcript.
    void finishCurrent(std::string_view hypothesis);
    // The last finished utterance was decoded again: these words replace its own.
    void reviseLastFinished(std::string_view hypothesis);

    // Words separated by single spaces. With `capitalised`, the first letter
    // and the pronoun "I" (with its contractions) are upper case.
    std::string formatted(bool capitalised) const;

private:
    std::string finished_;
    std::size_t lastFinishedStart_ = 0;  // where the last finished utterance's words begin in finished_
    std::string current_;
};

}  // namespace velmora
