// The main of the test programs that load a speech engine: the libraries'
// messages are silenced first, as the tool does at start-up.
#include <gtest/gtest.h>

#include "speech/engine_kit/library_messages.h"

int main(int argc, char** argv) {
    velmora::silenceLibraryMessages();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
