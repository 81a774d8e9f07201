/*
 * Checks conversations from file text to screen: parsing into the node table, wrapping into lines,
 * typing, button presses and the op-codes that nodes and options carry. The code under test keeps
 * its state in globals, so the fixture zeroes them around each test, while a recorder stands in
 * for the screen services, supplies the files and logs what was asked of it. Most tests follow one
 * path: addFile, startConversation, a first drawConversation, one press to finish the typing and
 * another to choose. The first draw matters twice, since presses before it are not taken and a
 * node's entry op-code runs in it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ui/screen_services_recorder.h"
#include "ui/conversations.h"
#include "ui/slideshow.h"

namespace {

// startConversation gets a bare file name and looks in this folder, so addFile has to store its
// texts under the same prefix.
constexpr const char* kFolder = "data/Localized/English/";

// Every line ends in CRLF, as the game's files do.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Tests that loop over cases call this in each pass too, because the node table and wrapped lines
// would otherwise carry over. The node and the last play frame go to -1 rather than 0: -1 is the
// "no node" value the tests look for after an ending, and no frame counted up from 0 can equal it.
void resetConversationState() {
    std::memset(gConvNodes, 0, sizeof gConvNodes);
    std::memset(gNpcTextLines, 0, sizeof gNpcTextLines);
    std::memset(gPcOptionLines, 0, sizeof gPcOptionLines);
    gNpcPortraitTexture = gPcPortraitTexture = 0;
    gConversationActive = 0;
    currentConvNode = -1;
    gConvTyping = gConvShown = gConvEntryOpDone = 0;
    gConvSelectedOption = 0;
    gConvLastPlayFrame = -1;
    gSlideshowIsOutro = 0;
}

class ConversationTest : public ::testing::Test {
protected:
    ScopedScreenServices services;
    // A reference into services, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    RecordingScreenServices& rec = services.rec;
    void SetUp() override { resetConversationState(); }
    void TearDown() override { resetConversationState(); }

    // Adding a name again replaces its text, which the tests that loop over one file name rely on.
    void addFile(const std::string& name, const std::string& text) { rec.files[kFolder + name] = text; }
    // Draws frames until the typing is done.
    void typeOut() {
        // The bound turns typing that never ends into a failed expectation instead of a hang. At
        // two characters a frame, 1000 frames are ample for a text field that holds 1023.
        for (int i = 0; i < 1000 && gConvTyping; ++i) {
            ++rec.frame;
            drawConversation(16);
        }
    }
    // Moves to a new frame first, because a choice is taken once per frame. Tests that need two
    // presses within one frame call handleConversationButton directly.
    void press(LogicalButton b) {
        ++rec.frame;
        handleConversationButton(b);
    }
};

// Node 1 offers a way on to node 2 (with a sound) and a way out (-1); its third option has no text
// and is not drawn. Node 2 fires group 5 on entry and can only be left. Several tests depend on
// these positions, texts and op-codes, so a change here moves their expected values.
const std::string kTwoNodes = crlf({
    "PCPortrait=data/Textures/UI/Conv/pc_portrait",
    "NPCPosX=4",
    "NPCPosY=8",
    "PCPosX=4",
    "PCPosY=140",
    "ID=1",
    "NPCPortrait=data/Textures/UI/Conv/kahuna",
    "NPCText=Welcome, stranger.#Choose wisely.",
    "NPCOpCode=0",
    "NPCDataCode=",
    "PCText1=Tell me more",
    "PCDest1=2",
    "PCOpCode1=4",
    "PCDataCode1=data/Sounds/SoundEffects/interface_accept.wav",
    "PCText2=Goodbye",
    "PCDest2=-1",
    "PCOpCode2=0",
    "PCDataCode2=",
    "PCText3=",
    "PCDest3=0",
    "ID=2",
    "NPCText=Fire group 5 and off you go.",
    "NPCOpCode=5",
    "NPCDataCode=5",
    "PCText1=Thanks",
    "PCDest1=-1",
});

// Each row is parsed into freshly cleared globals, then its check reads the node table. Skipped
// nodes and a missing node 1 must be reported as problems; cut text and clamped positions are
// accepted silently.
TEST_F(ConversationTest, ParserReadsKeysAsTheFilesWriteThem) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void()> check;
        // Whether conversationFileProblems() must have something to say after the parse.
        bool problems;
    };
    // Nodes 1 to 63 are usable, so 64, 0 and -5 are refused, and the text after them must not land
    // in node 1, which was open before. The huge ID is 2^32 + 1: cut to 32 bits it would become
    // node 1, so that node has to stay empty.
    const std::vector<Case> cases = {
        {"the sample file", kTwoNodes,
         [] {
             EXPECT_STREQ(gConvNodes[1].npcText, "Welcome, stranger.#Choose wisely.");
             EXPECT_EQ(gConvNodes[1].pcDest[0], 2);
             EXPECT_EQ(gConvNodes[1].pcDest[1], -1);
             EXPECT_EQ(gConvNodes[1].pcOpCode[0], 4u);
             EXPECT_STREQ(gConvNodes[1].pcDataCode[1], "");
             EXPECT_EQ(gConvNodes[2].npcOpCode, 5u);
             EXPECT_EQ(gNpcPosX, 4);
             EXPECT_EQ(gPcPosY, 140);
             // The handle was set to 0 just before, so a non-zero value shows that parsing itself
             // loads the portrait.
             EXPECT_NE(gPcPortraitTexture, 0u);
         },
         false},
        {"a blank line hides the key after it", crlf({"ID=1", "NPCText=kept", "", "NPCText=lost"}),
         [] { EXPECT_STREQ(gConvNodes[1].npcText, "kept"); }, false},
        {"every destination holding -1 ends", crlf({"ID=1", "PCDest1=-10", "PCDest2=x-1y", "PCDest3=7"}),
         [] {
             // The value is searched for "-1" before it counts as a number: "-10" and "x-1y" both
             // contain it and end the conversation, while "3" style values such as 7 are kept.
             EXPECT_EQ(gConvNodes[1].pcDest[0], -1);
             EXPECT_EQ(gConvNodes[1].pcDest[1], -1);
             EXPECT_EQ(gConvNodes[1].pcDest[2], 7);
         },
         false},
        {"keys are case-sensitive", crlf({"ID=1", "npctext=no", "NPCTEXT=no"}),
         [] { EXPECT_STREQ(gConvNodes[1].npcText, ""); }, false},
        {"LF-only lines keep their last character", "ID=1\nNPCText=Hello\n",
         [] { EXPECT_STREQ(gConvNodes[1].npcText, "Hello"); }, false},
        {"the alternative player keys", crlf({"CPCPosX=9", "CPCPosY=11", "ID=1"}),
         [] {
             EXPECT_EQ(gPcPosX, 9);
             EXPECT_EQ(gPcPosY, 11);
         },
         false},
        {"node numbers outside the table are skipped with their keys",
         crlf({"ID=1", "NPCText=one", "ID=64", "NPCText=sixty-four", "ID=0", "NPCText=zero", "ID=-5", "NPCText=neg"}),
         [] { EXPECT_STREQ(gConvNodes[1].npcText, "one"); }, true},
        {"keys before the first ID are skipped", crlf({"NPCText=early", "ID=1", "NPCText=late"}),
         [] { EXPECT_STREQ(gConvNodes[1].npcText, "late"); }, true},
        {"a file without node 1 is reported", crlf({"ID=3", "NPCText=three"}),
         [] { EXPECT_STREQ(gConvNodes[3].npcText, "three"); }, true},
        {"text is cut to its field", crlf({"ID=1", "NPCDataCode=" + std::string(300, 'd')}),
         [] { EXPECT_EQ(std::strlen(gConvNodes[1].npcDataCode), 127u); }, false},
        {"huge numbers do not wrap into valid nodes", crlf({"ID=4294967297", "NPCText=x"}),
         [] { EXPECT_STREQ(gConvNodes[1].npcText, ""); }, true},
        {"portrait positions far off the screen are clamped",
         crlf({"NPCPosX=-2147483648", "PCPosX=99999999999", "ID=1"}),
         [] {
             // The first value is the smallest 32-bit integer and the second does not fit 32 bits
             // at all; both must stop at the limit on their own side, not wrap to the other.
             EXPECT_EQ(gNpcPosX, -65536);
             EXPECT_EQ(gPcPosX, 65536);
         },
         false},
        {"a key without a value ends the parse", "ID=1\r\nNPCText=a\r\nPCText1",
         [] { EXPECT_STREQ(gConvNodes[1].pcText[0], ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetConversationState();
        clearConversationNodes();
        // The parser takes a writable char*, so it gets a copy and the table keeps its text.
        std::string buffer = c.text;
        parseConversationText(buffer.data());
        c.check();
        // Compared as two booleans, so an unexpected report fails as well as a missing one; the
        // report is printed either way.
        EXPECT_EQ(!conversationFileProblems().empty(), c.problems) << conversationFileProblems();
    }
}

TEST_F(ConversationTest, OnlyTheFirst16383BytesAreRead) {
    // "ID=1" with its CRLF takes 6 bytes and "NPCText=" 8, so 16369 letters end exactly at byte
    // 16383. The line's own CRLF and the whole PCText1 line lie past the limit.
    std::string text = crlf({"ID=1", "NPCText=" + std::string(16383 - 10 - 4, 'a')});
    text += crlf({"PCText1=beyond"});
    addFile("long.txt", text);
    startConversation("long.txt");
    // Of the 16369 letters read, the field keeps 1023.
    EXPECT_EQ(std::strlen(gConvNodes[1].npcText), 1023u);
    EXPECT_STREQ(gConvNodes[1].pcText[0], "");
}

// For the letters used here 39 fit into a line and a 40th does not: 60 of them split into 39 and
// 21. Where a space is available the break goes there and the space is dropped, as with 30 + 1 +
// 20 characters.
TEST_F(ConversationTest, WrapsNpcTextAt236Pixels) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string word39(39, 'w');
    const std::vector<Case> cases = {
        {"# breaks", "ab#cd", {"ab", "cd"}},
        {"leading # gives an empty first line", "#abc", {"", "abc"}},
        {"short text is one line", "Hello there", {"Hello there"}},
        {"breaks at the last space that fits", std::string(30, 'a') + " " + std::string(20, 'b'),
         {std::string(30, 'a'), std::string(20, 'b')}},
        {"a word wider than the line is broken inside", std::string(60, 'x'),
         {std::string(39, 'x'), std::string(21, 'x')}},
        {"more than six lines are dropped", "1#2#3#4#5#6#7#8", {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wrapNpcText(c.text.c_str());
        for (int i = 0; i < kConvNpcLineCount; ++i) {
            // Lines past the expected ones must be empty. The globals are not reset between rows,
            // so this also catches lines left over from the longer row before.
            const std::string want = i < static_cast<int>(c.lines.size()) ? c.lines[i] : "";
            EXPECT_EQ(gNpcTextLines[i], want) << "line " << i;
        }
    }
    // Null or empty text leaves the lines of the node before.
    wrapNpcText("");
    // The "1" and the "6" below come from the last row of the table, so a row added after it would
    // change both expectations.
    EXPECT_STREQ(gNpcTextLines[0], "1");
    wrapNpcText(nullptr);
    EXPECT_STREQ(gNpcTextLines[5], "6");
}

TEST_F(ConversationTest, WrapsOptionsIntoTwoLines) {
    // wrapPcOptions reads the current node, and nothing is parsed here, so the node is filled in
    // by hand.
    gConvNodes[1].id = 1;
    currentConvNode = 1;
    std::strcpy(gConvNodes[1].pcText[0], "Yes#please");
    const std::string longOption = std::string(30, 'a') + " " + std::string(30, 'b');
    std::strcpy(gConvNodes[1].pcText[1], longOption.c_str());
    std::strcpy(gConvNodes[1].pcText[2], std::string(50, 'z').c_str());
    wrapPcOptions();
    EXPECT_STREQ(gPcOptionLines[0][0], "Yes");
    EXPECT_STREQ(gPcOptionLines[0][1], "please");
    EXPECT_EQ(gPcOptionLines[1][0], std::string(30, 'a'));
    EXPECT_EQ(gPcOptionLines[1][1], std::string(30, 'b'));
    // No space at all: broken inside rather than shown as nothing.
    EXPECT_EQ(gPcOptionLines[2][0], std::string(39, 'z'));
    // 50 letters without a space: 39 on the first line, the other 11 on the second.
    EXPECT_EQ(gPcOptionLines[2][1], std::string(11, 'z'));
}

TEST_F(ConversationTest, StartsAtNodeOneInTheConversationState) {
    addFile("talk.txt", kTwoNodes);
    startConversation("talk.txt");
    EXPECT_TRUE(isConversationActive());
    EXPECT_EQ(currentConvNode, 1);
    // 2 is the conversation state. Further down 0 stands for play, 1 for the outro's slideshow and
    // 4 for the menu.
    EXPECT_EQ(rec.state, 2);
    EXPECT_EQ(gConvSelectedOption, 0);
    EXPECT_STREQ(gNpcTextLines[0], "Welcome, stranger.");
    EXPECT_STREQ(gNpcTextLines[1], "Choose wisely.");
    EXPECT_NE(gNpcPortraitTexture, 0u);
    EXPECT_EQ(rec.events.front(), "stopAll");
}

TEST_F(ConversationTest, NullOrMissingFileChangesNothingButTheSounds) {
    // A state no conversation code sets in these tests, so any change of state would show.
    rec.state = 7;
    // The cast gives the braced list one element type; a bare nullptr beside string literals would
    // not deduce. The last two names point out of the conversation folder and must end like a
    // missing file.
    for (const char* name : {static_cast<const char*>(nullptr), "missing.txt", "../../etc/passwd", "/abs.txt"}) {
        rec.events.clear();
        startConversation(name);
        EXPECT_EQ(rec.state, 7);
        EXPECT_FALSE(isConversationActive());
        EXPECT_EQ(currentConvNode, -1);
        EXPECT_EQ(rec.events, std::vector<std::string>{"stopAll"});
    }
}

TEST_F(ConversationTest, TypesTwoCharactersAFrameSkippingEmptyLines) {
    addFile("t.txt", crlf({"ID=1", "NPCText=#abcde#fg"}));
    startConversation("t.txt");
    std::vector<std::string> shown;
    // Stops with the typing, so the number of entries in shown is the number of frames it took.
    // The frame counter is left alone: typing advances with each draw.
    for (int f = 0; f < 10 && gConvTyping; ++f) {
        rec.texts.clear();
        drawConversation(16);
        std::string frame;
        // The bar closes each drawn text, so even an empty string would leave a mark. The empty
        // first entry therefore means that nothing was drawn.
        for (const auto& t : rec.texts) frame += t.text + "|";
        shown.push_back(frame);
    }
    // Line 0 is empty and skipped; line 1 grows by two (one at its end), then line 2.
    // Each frame draws what was typed before it: the last frame shows line 2 with nothing yet and
    // types both of its characters.
    const std::vector<std::string> want = {"", "ab|", "abcd|", "abcde|"};
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], want[0]);
    EXPECT_EQ(shown[1], want[1]);
    EXPECT_EQ(shown[2], want[2]);
    EXPECT_EQ(shown[3], want[3]);
    EXPECT_FALSE(gConvTyping);
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(ConversationTest, AnyButtonFinishesTypingAndPressesWaitForTheFirstFrame) {
    addFile("talk.txt", kTwoNodes);
    startConversation("talk.txt");
    EXPECT_FALSE(handleConversationButton(ButtonPlay)) << "nothing is shown yet: the press reaches the game";
    drawConversation(16);
    // The return value says whether the press was consumed. Here it was, though it only completed
    // the text.
    EXPECT_TRUE(handleConversationButton(ButtonLeft));
    EXPECT_FALSE(gConvTyping);
    EXPECT_EQ(currentConvNode, 1) << "the press only finished the typing";
}

TEST_F(ConversationTest, UpAndDownFollowWhichOptionsExist) {
    addFile("o.txt", crlf({"ID=1", "NPCText=a longer greeting", "PCText1=first", "PCDest1=-1", "PCText2=", "PCDest2=3",
                           "PCText3=third", "PCDest3=-1"}));
    startConversation("o.txt");
    drawConversation(16);
    // The greeting is far longer than the two characters of one frame. Were the typing over
    // already, the next press would not be spent on finishing it.
    ASSERT_TRUE(gConvTyping);
    press(ButtonLeft);  // finishes typing
    // Set by hand, because moving down from option 0 stops at the empty option 1 and never gets to
    // 2.
    gConvSelectedOption = 2;
    press(ButtonUp);
    EXPECT_EQ(gConvSelectedOption, 1) << "an option with an empty text but a destination is reachable upward";
    press(ButtonUp);
    EXPECT_EQ(gConvSelectedOption, 0);
    press(ButtonDown);
    EXPECT_EQ(gConvSelectedOption, 0) << "but not downward";
}

TEST_F(ConversationTest, ChoosingFollowsTheDestinationOncePerFrame) {
    addFile("talk.txt", kTwoNodes);
    startConversation("talk.txt");
    drawConversation(16);
    press(ButtonPlay);
    // A frame number no press has used yet, so the once-per-frame rule cannot swallow this choice.
    rec.frame = 50;
    handleConversationButton(ButtonPlay);
    EXPECT_EQ(currentConvNode, 2);
    EXPECT_TRUE(rec.has("sound:data/Sounds/SoundEffects/interface_accept.wav"));
    // Entering a node starts its typing afresh, so the next press would again only complete text.
    EXPECT_TRUE(gConvTyping);
    // The entry op-code of node 2 runs on its first frame: group 5 as a byte.
    drawConversation(16);
    EXPECT_TRUE(rec.has("group:5"));
    typeOut();
    rec.frame = 80;
    handleConversationButton(ButtonPlay);
    handleConversationButton(ButtonPlay);  // twice in one frame chooses once
    EXPECT_EQ(currentConvNode, -1);
    // Choosing sets the node to -1 at once, but the return to play happens in the next draw.
    drawConversation(16);
    EXPECT_EQ(rec.state, 0);
    EXPECT_FALSE(isConversationActive());
}

TEST_F(ConversationTest, ADestinationOutsideTheTableOrNoOptionEndsTheConversation) {
    // The values lie just below and just above the usable nodes 1 to 63, and far off on both
    // sides.
    for (const char* dest : {"0", "64", "-7", "99999"}) {
        SCOPED_TRACE(dest);
        resetConversationState();
        addFile("d.txt", crlf({"ID=1", "NPCText=hi", "PCText1=go", std::string("PCDest1=") + dest}));
        startConversation("d.txt");
        drawConversation(16);
        press(ButtonPlay);  // typing
        press(ButtonPlay);
        EXPECT_EQ(currentConvNode, -1);
        drawConversation(16);
        EXPECT_EQ(rec.state, 0);
    }
}

// Each op-code stops the sounds first, even one that does nothing else, such as 0, 1 or the
// unknown 99. Codes 3 (chaining) and 7 (end of game) need files and have tests of their own below.
TEST_F(ConversationTest, OpCodesStopSoundsThenAct) {
    struct Case {
        uint32_t op;
        const char* data;
        std::vector<std::string> events;
    };
    // 261 is 256 + 5, and the group is kept as a byte, so group 5 fires. The level path that
    // climbs out with ".." loads nothing, leaving just the stopped sounds.
    const std::vector<Case> cases = {
        {0, "", {"stopAll"}},
        {1, "x", {"stopAll"}},
        {2, "data/maps/1_2_SS.rux", {"stopAll", "level:data/maps/1_2_SS.rux"}},
        {4, "data/Sounds/x.wav", {"stopAll", "sound:data/Sounds/x.wav"}},
        {5, "261", {"stopAll", "group:5"}},
        {6, "voice 1.mp3", {"stopAll", "music:data/Sounds/Conversations/voice 1.mp3:once:28"}},
        {8, "", {"stopAll", "quit"}},
        {99, "", {"stopAll"}},
        {2, "../outside.rux", {"stopAll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        rec.events.clear();
        runConversationOpCode(c.op, c.data);
        EXPECT_EQ(rec.events, c.events);
    }
    // Without a music player op-code 6 still stops the sounds but starts no voice.
    rec.musicPlayer = false;
    rec.events.clear();
    runConversationOpCode(6, "voice.mp3");
    EXPECT_EQ(rec.events, std::vector<std::string>{"stopAll"});
}

TEST_F(ConversationTest, ChainingReplacesTheConversation) {
    // The option both chains to b.txt and has -1 as its destination. The chain must win: if the
    // old destination were applied after the new file had started, the new conversation would end
    // at once.
    addFile("a.txt", crlf({"ID=1", "NPCText=first", "PCText1=on", "PCDest1=-1", "PCOpCode1=3", "PCDataCode1=b.txt"}));
    addFile("b.txt", crlf({"ID=1", "NPCText=second", "NPCOpCode=4", "NPCDataCode=s.wav"}));
    startConversation("a.txt");
    drawConversation(16);
    press(ButtonPlay);
    press(ButtonPlay);
    EXPECT_TRUE(isConversationActive());
    EXPECT_EQ(currentConvNode, 1);
    EXPECT_STREQ(gNpcTextLines[0], "second");
    drawConversation(16);
    EXPECT_TRUE(rec.has("sound:s.wav")) << "the new conversation's entry op-code runs";
}

// The failed chain closes the conversation within the press itself; unlike an ordinary ending, no
// further draw is needed before the state is 0.
TEST_F(ConversationTest, ChainingToAMissingFileReturnsToPlay) {
    addFile("a.txt",
            crlf({"ID=1", "NPCText=first", "PCText1=on", "PCDest1=-1", "PCOpCode1=3", "PCDataCode1=none.txt"}));
    startConversation("a.txt");
    drawConversation(16);
    press(ButtonPlay);
    press(ButtonPlay);
    EXPECT_FALSE(isConversationActive());
    EXPECT_EQ(rec.state, 0);
}

TEST_F(ConversationTest, EndOfGameStartsTheOutro) {
    addFile("outro.txt", "image data/Slideshow/o 0\r\n");
    addFile("end.txt", crlf({"ID=1", "NPCText=The end.", "NPCOpCode=7"}));
    startConversation("end.txt");
    // Drops the stopAll of startConversation, so the list below holds what the entry op-code does
    // in the first draw.
    rec.events.clear();
    drawConversation(16);
    const std::vector<std::string> want = {"stopAll", "resetWorld", "cleanup",   "sleep:200", "precache",
                                           "sleep:200", "cleanup", "sleep:200", "stopMusic", "sleep:200",
                                           "gameOver"};
    // Compares the whole list, so a changed order, a missing pause or an extra call fails.
    EXPECT_EQ(rec.events, want);
    EXPECT_EQ(rec.state, 1);
    EXPECT_EQ(gSlideshowIsOutro, 1);
    EXPECT_FALSE(isConversationActive());
}

TEST_F(ConversationTest, EndOfGameWithoutAnOutroReturnsToPlay) {
    addFile("end.txt", crlf({"ID=1", "NPCText=The end.", "NPCOpCode=7"}));
    startConversation("end.txt");
    drawConversation(16);
    EXPECT_EQ(rec.state, 0);
    EXPECT_FALSE(isConversationActive());
}

TEST_F(ConversationTest, MenuOpensOverTheConversation) {
    addFile("talk.txt", kTwoNodes);
    startConversation("talk.txt");
    drawConversation(16);
    // Uses up the typing first; until then any button, the menu's included, would just complete
    // the text.
    press(ButtonPlay);
    EXPECT_TRUE(handleConversationButton(ButtonMenu));
    EXPECT_EQ(rec.state, 4);
    EXPECT_TRUE(handleConversationButton(ButtonLeft)) << "other buttons are consumed";
}

TEST_F(ConversationTest, DrawsPortraitsTextAndOptionsWhereTheyBelong) {
    addFile("talk.txt", kTwoNodes);
    startConversation("talk.txt");
    typeOut();
    // typeOut has recorded many partial frames; only the one complete frame below is to be
    // counted.
    rec.quads.clear();
    rec.texts.clear();
    drawConversation(16);
    ASSERT_EQ(rec.quads.size(), 2u);
    EXPECT_EQ(rec.quads[0].texture, gPcPortraitTexture);
    // The file gives 4 for both x positions: the player's portrait is drawn 2 to the left of it
    // and the other one 1 to the right, while both y values are used as written.
    EXPECT_EQ(rec.quads[0].x, 2.0f);
    EXPECT_EQ(rec.quads[0].y, 140.0f);
    EXPECT_EQ(rec.quads[1].x, 5.0f);
    EXPECT_EQ(rec.quads[1].y, 8.0f);
    // Two lines of node 1's text and two options; the third option is empty and adds nothing.
    ASSERT_EQ(rec.texts.size(), 4u);
    EXPECT_EQ(rec.texts[0].x, 68);
    EXPECT_EQ(rec.texts[1].y, 31);
    EXPECT_EQ(rec.texts[2].text, "Tell me more");
    EXPECT_EQ(rec.texts[2].y, 150);
    // Style 1 marks the selected option, which is the first one after a start; the other gets 0.
    EXPECT_EQ(rec.texts[2].style, 1);
    EXPECT_EQ(rec.texts[3].y, 181);
    EXPECT_EQ(rec.texts[3].style, 0);
}

}  // namespace

namespace {

std::string sampleCardFile(const std::string& rel) {
    // Opened as binary so the CRLF endings arrive untouched. A file that cannot be opened gives an
    // empty string, which the caller must check.
    std::ifstream in(std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConversationTest, TheSampleCardsTutorialRunsInEveryLanguage) {
    for (const char* language : {"English", "French", "Italian", "German", "Spanish"}) {
        SCOPED_TRACE(language);
        resetConversationState();
        const std::string text = sampleCardFile(std::string("data/Localized/") + language + "/0_1_tutorial.txt");
        ASSERT_FALSE(text.empty());
        // Stored under the English folder whatever the language, so only the text differs between
        // passes and the lookup stays the same.
        addFile("0_1_tutorial.txt", text);
        startConversation("0_1_tutorial.txt");
        EXPECT_EQ(conversationFileProblems(), "");
        EXPECT_TRUE(isConversationActive());
        typeOut();
        // Steps past the frame of the last draw, so the press counts as the first of its frame.
        rec.frame += 10;
        handleConversationButton(ButtonPlay);  // "Tell me more"
        EXPECT_EQ(currentConvNode, 2);
        typeOut();
        rec.frame += 10;
        handleConversationButton(ButtonPlay);  // "Thanks", fires group 5 and ends
        EXPECT_TRUE(rec.has("group:5"));
        drawConversation(16);
        EXPECT_FALSE(isConversationActive());
    }
}

}  // namespace
