/*
 * Runs branching conversations read from key=value text files. startConversation loads a file,
 * parses it into the node table and opens node 1; drawConversation then runs the node's entry
 * op-code once, types the text out and shows the options, while handleConversationButton moves the
 * selection and follows an answer to its next node. All of this shares the globals below, with
 * currentConvNode as the position. Op-codes can replace the whole table or leave the conversation
 * state, so callers copy what they need first or check the state again afterwards.
 */
#include "ui/conversations.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/screen_services.h"
#include "ui/slideshow.h"
#include "platform/report.h"

// Indexed by node ID. Slot 0 is never a valid node, which lets a destination of 0 mean that an
// option does not exist, while -1 is an answer that ends the conversation.
ConvNode gConvNodes[kConvNodeCount];
uint32_t gNpcPortraitTexture = 0;
uint32_t gPcPortraitTexture = 0;
int32_t gNpcPosX = 0, gNpcPosY = 0, gPcPosX = 0, gPcPosY = 0;
// The node that receives the keys being parsed, or -1 while there is none and node keys are
// skipped.
int32_t gConvParseNode = -1;
int32_t currentConvNode = -1;
char gNpcTextLines[kConvNpcLineCount][kConvLineSize];
char gPcOptionLines[kConvOptionCount][2][kConvLineSize];
// gConvShown is set once a frame has been drawn; until then button presses are not taken.
// gConvEntryOpDone keeps a node's entry op-code from running on every frame.
uint8_t gConvTyping = 0, gConvShown = 0, gConvEntryOpDone = 0;
int32_t gConvTypeLine = 0, gConvTypeChar = 0;
int32_t gConvSelectedOption = 0;
int32_t gConvLastPlayFrame = -1;
uint8_t gConversationActive = 0;

namespace {

constexpr int kUIStatePlay = 0;
constexpr int kUIStateConversation = 2;
constexpr int kUIStateGameMenu = 4;
constexpr int kWrapWidth = 236;         // an NPC line or an option line measures below this
constexpr int kWrapBreakWidth = 235;    // a broken NPC line measures at most this
constexpr int kOptionBreakWidth = 234;  // the first line of a broken option measures at most this
constexpr int kNpcTextX = 68;
constexpr int kNpcTextY = 16;
constexpr int kNpcLineStep = 15;
constexpr int kMaxNode = kConvNodeCount - 1;

// One byte more than the read limit, so the terminator fits behind a file of full size.
char gConvFileBuffer[kConvFileLimit + 1];
std::string gConvProblems;

bool validNode(int32_t n) { return n >= 1 && n <= kMaxNode; }

void note(const char* what) {
    if (!gConvProblems.empty()) gConvProblems += "; ";
    gConvProblems += what;
}

// atoi without its undefined overflow: leading blanks, a sign, digits; clamped to 32 bits.
int32_t decimal(const char* s) {
    errno = 0;
    // Text without digits gives 0, so an empty destination reads as a missing option. A number
    // such as 2147483648 ends as 2147483647.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

// Portrait positions far off the 320 x 240 screen are as good as any; clamped so that the
// drawing offsets cannot overflow.
int32_t screenPosition(const char* s) {
    constexpr int32_t kFar = 1 << 16;
    const int32_t v = decimal(s);
    return v < -kFar ? -kFar : (v > kFar ? kFar : v);
}

void copyText(char* dst, size_t size, const char* src, size_t n) {
    // Longer text is cut so that the terminator fits; size must be at least 1.
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}
void copyText(char* dst, size_t size, const char* src) { copyText(dst, size, src, std::strlen(src)); }

// measureText takes a terminated string, so the prefix is copied out first. A prefix over 511
// characters is measured as its first 511.
int measurePrefix(const char* text, size_t n) {
    char buf[512];
    if (n > sizeof buf - 1) n = sizeof buf - 1;
    std::memcpy(buf, text, n);
    buf[n] = 0;
    return uiScreenServices().measureText(buf);
}

// The longest prefix of at least one character that measures at most width: a word too wide for
// a line is broken inside.
size_t fittingPrefix(const char* text, size_t length, int width) {
    // Starting at 1 keeps the wrapping loop moving forward even when the first character alone is
    // wider than the line.
    size_t n = 1;
    while (n < length && measurePrefix(text, n + 1) <= width) ++n;
    return n;
}

// Takes the first option with a non-zero destination, so one that ends the conversation (-1)
// counts. If there is none, the earlier selection stays as it was.
void selectFirstOption(int32_t node) {
    if (!validNode(node)) return;
    for (int i = 0; i < kConvOptionCount; ++i) {
        if (gConvNodes[node].pcDest[i] != 0) {
            gConvSelectedOption = i;
            return;
        }
    }
}

void loadNpcPortrait(const char* name) {
    UiScreenServices& ui = uiScreenServices();
    ui.releaseTexture(&gNpcPortraitTexture);
    gNpcPortraitTexture = ui.loadTexture(name);
}

void endConversation() {
    gConvShown = 0;
    gConvEntryOpDone = 0;
    gConversationActive = 0;
    currentConvNode = -1;
    // Entering the conversation stopped the level track; play starts it again.
    uiScreenServices().setUIState(kUIStatePlay, 0, 0);
}

// currentConvNode must already be set to this node, because wrapPcOptions reads it instead of the
// argument. A node that names no portrait keeps the one shown before.
void beginNode(int32_t node) {
    const ConvNode& n = gConvNodes[node];
    wrapNpcText(n.npcText);
    wrapPcOptions();
    if (n.npcPortrait[0]) loadNpcPortrait(n.npcPortrait);
    gConvTypeChar = 0;
    gConvTypeLine = 0;
    gConvTyping = 1;
    gConvEntryOpDone = 0;
}

// The next non-empty NPC line from `from` on, or -1.
int nextTypedLine(int from) {
    for (int l = from; l < kConvNpcLineCount; ++l) {
        if (gNpcTextLines[l][0]) return l;
    }
    return -1;
}

void finishTyping() {
    gConvTyping = 0;
    gConvTypeLine = 0;
    gConvTypeChar = 0;
}

// Draws one frame of the typing effect, then moves on by two characters, or by one if only one is
// left. A line of 5 characters shows 0, 2 and 4 of them on successive frames; after that the
// position moves to the next line, and the loop above the current line draws this one in full.
void typeStep() {
    UiScreenServices& ui = uiScreenServices();
    const int line = nextTypedLine(gConvTypeLine);
    if (line < 0) {
        finishTyping();
        return;
    }
    // Empty lines are stepped over, and the character position belongs to the line just left, so
    // it starts again.
    if (line != gConvTypeLine) {
        gConvTypeLine = line;
        gConvTypeChar = 0;
    }
    for (int i = 0; i < gConvTypeLine; ++i) ui.drawText(kNpcTextX, kNpcTextY + kNpcLineStep * i, gNpcTextLines[i], 0);
    const char* text = gNpcTextLines[gConvTypeLine];
    const int length = static_cast<int>(std::strlen(text));
    char shown[kConvLineSize];
    copyText(shown, sizeof shown, text, static_cast<size_t>(gConvTypeChar));
    ui.drawText(kNpcTextX, kNpcTextY + kNpcLineStep * gConvTypeLine, shown, 0);
    gConvTypeChar += (length - gConvTypeChar >= 2) ? 2 : 1;
    if (gConvTypeChar >= length) {
        gConvTypeChar = 0;
        const int next = nextTypedLine(gConvTypeLine + 1);
        // After the last line the typing flag drops, and from the next frame drawConversation
        // shows the full text together with the options.
        if (next < 0) finishTyping();
        else gConvTypeLine = next;
    }
}

}  // namespace

// Holds the findings of the last text parsed, empty if there were none. A file that could not be
// read leaves the earlier findings in place.
const std::string& conversationFileProblems() { return gConvProblems; }

bool isConversationActive() { return gConversationActive != 0; }

void initConversations() {
    clearConversationNodes();
    gConvFileBuffer[0] = 0;
    gConvParseNode = -1;
    currentConvNode = -1;
    gConversationActive = 0;
}

void clearConversationNodes() {
    // Zeroed nodes count as absent: their ID is 0 and their options have destination 0. The check
    // for node 1 after parsing depends on this.
    std::memset(gConvNodes, 0, sizeof gConvNodes);
    UiScreenServices& ui = uiScreenServices();
    ui.releaseTexture(&gNpcPortraitTexture);
    ui.releaseTexture(&gPcPortraitTexture);
    gNpcPortraitTexture = gPcPortraitTexture = 0;
    gNpcPosX = gNpcPosY = gPcPosX = gPcPosY = 0;
}

void parseConversationLine(const char* key, char* value) {
    const size_t len = std::strlen(value);
    // Lines are split at the line feed, so a file with CRLF endings leaves a carriage return on
    // each value; it would otherwise end up in file names and text.
    if (len > 0 && value[len - 1] == '\r') value[len - 1] = 0;

    // Keys that belong to the whole file.
    if (std::strcmp(key, "PCPortrait") == 0 || std::strcmp(key, "CPCPortrait") == 0) {
        UiScreenServices& ui = uiScreenServices();
        ui.releaseTexture(&gPcPortraitTexture);
        gPcPortraitTexture = ui.loadTexture(value);
        return;
    }
    struct Position {
        const char* key;
        const char* altKey;
        int32_t* value;
    };
    const Position positions[] = {{"NPCPosX", nullptr, &gNpcPosX},
                                  {"NPCPosY", nullptr, &gNpcPosY},
                                  {"PCPosX", "CPCPosX", &gPcPosX},
                                  {"PCPosY", "CPCPosY", &gPcPosY}};
    for (const Position& pos : positions) {
        if (std::strcmp(key, pos.key) == 0 || (pos.altKey && std::strcmp(key, pos.altKey) == 0)) {
            *pos.value = screenPosition(value);
            return;
        }
    }
    if (std::strcmp(key, "ID") == 0) {
        const int32_t id = decimal(value);
        if (validNode(id)) {
            // A repeated ID goes back to the same node: values already read stay until a later key
            // replaces them.
            gConvParseNode = id;
            gConvNodes[id].id = static_cast<uint32_t>(id);
        } else {
            // The table has 64 nodes: the keys up to the next good ID have nowhere to go.
            char msg[64];
            std::snprintf(msg, sizeof msg, "node ID %d outside 1..63 skipped", id);
            note(msg);
            gConvParseNode = -1;
        }
        return;
    }

    // The position in this table is the case number in the switch below, and the numbered keys
    // rely on their runs of three. PCDest2 is entry 8 and fills pcDest[8 - 7], the second option.
    // A new key belongs at the end, with a case of its own, since the default case takes entries
    // 13 to 15.
    static const char* const kNodeKeys[] = {"NPCPortrait", "NPCText", "NPCOpCode", "NPCDataCode",
                                            "PCText1",     "PCText2", "PCText3",   "PCDest1",
                                            "PCDest2",     "PCDest3", "PCOpCode1", "PCOpCode2",
                                            "PCOpCode3",   "PCDataCode1", "PCDataCode2", "PCDataCode3"};
    int k = -1;
    for (int i = 0; i < static_cast<int>(sizeof kNodeKeys / sizeof kNodeKeys[0]); ++i) {
        if (std::strcmp(key, kNodeKeys[i]) == 0) k = i;
    }
    if (k < 0) return;  // not a key of ours
    if (!validNode(gConvParseNode)) {
        // Reported once per file, however many keys are skipped. The search matches the wording of
        // the note, so both strings must change together.
        if (gConvProblems.find("outside a node") == std::string::npos) note("node keys outside a node skipped");
        return;
    }
    ConvNode& n = gConvNodes[gConvParseNode];
    switch (k) {
    case 0: copyText(n.npcPortrait, sizeof n.npcPortrait, value); break;
    case 1: copyText(n.npcText, sizeof n.npcText, value); break;
    case 2: n.npcOpCode = static_cast<uint32_t>(decimal(value)); break;
    case 3: copyText(n.npcDataCode, sizeof n.npcDataCode, value); break;
    case 4: case 5: case 6: copyText(n.pcText[k - 4], sizeof n.pcText[0], value); break;
    // A value containing "-1" becomes exactly -1, the end of the conversation, whatever surrounds
    // it.
    case 7: case 8: case 9: n.pcDest[k - 7] = std::strstr(value, "-1") ? -1 : decimal(value); break;
    case 10: case 11: case 12: n.pcOpCode[k - 10] = static_cast<uint32_t>(decimal(value)); break;
    default: copyText(n.pcDataCode[k - 13], sizeof n.pcDataCode[0], value); break;
    }
}

// Splits the text in place by writing terminators into it, so the buffer must be writable and is
// used up. A key is everything from the start of a line to the next '=', so a line without one
// becomes part of the key that follows.
void parseConversationText(char* text) {
    gConvProblems.clear();
    gConvParseNode = -1;
    char* p = text;
    for (;;) {
        char* eq = std::strchr(p, '=');
        if (eq == nullptr) break;  // a key without a value ends the file
        *eq = 0;
        char* value = eq + 1;
        // The line end is looked for behind the first '=', so a value may contain further ones.
        char* lf = std::strchr(value, '\n');
        char* next = nullptr;
        if (lf) {
            *lf = 0;
            next = lf + 1;
        }
        parseConversationLine(p, value);
        if (next == nullptr) break;
        p = next;
    }
    // startConversation opens node 1, whatever IDs the file has. Its absence is only noted here;
    // parsing still counts as done.
    if (gConvNodes[1].id != 1) note("no node 1");
}

// Fills the NPC lines from the text: a '#' forces a break, otherwise a line ends at the last blank
// that fits, or inside a word if no blank does. Text left over after the last line is dropped.
// Empty text returns before the lines are cleared, so they keep their content.
void wrapNpcText(const char* text) {
    if (text == nullptr || text[0] == 0) return;
    std::memset(gNpcTextLines, 0, sizeof gNpcTextLines);
    char work[512];
    copyText(work, sizeof work, text);
    const size_t length = std::strlen(work);
    UiScreenServices& ui = uiScreenServices();
    size_t p = 0;
    for (int l = 0; l < kConvNpcLineCount && p < length; ++l) {
        char* line = gNpcTextLines[l];
        const char* rest = work + p;
        // A '#' anywhere in the rest is used before any measuring, so the part in front of it is
        // not wrapped by width. "Hi#there" gives k = 2, the line "Hi", and p = 3 for "there".
        if (const char* hash = std::strchr(rest, '#')) {
            const size_t k = static_cast<size_t>(hash - rest);
            copyText(line, kConvLineSize, rest, k);
            p += k + 1;
            continue;
        }
        if (ui.measureText(rest) < kWrapWidth) {
            copyText(line, kConvLineSize, rest);
            return;
        }
        long lastBreak = -1;
        bool tooWide = false;
        for (size_t b = p; b < length; ++b) {
            // The last index is tried as well as the blanks, so a final word with no blank behind
            // it can still set tooWide.
            if (work[b] != ' ' && b != length - 1) continue;
            if (measurePrefix(rest, b - p) <= kWrapBreakWidth) {
                lastBreak = static_cast<long>(b);
            } else {
                tooWide = true;
                break;
            }
        }
        if (!tooWide) {
            copyText(line, kConvLineSize, rest);
            return;
        }
        if (lastBreak >= 0) {
            copyText(line, kConvLineSize, rest, static_cast<size_t>(lastBreak) - p);
            // Steps over the blank, so the next line does not start with it.
            p = static_cast<size_t>(lastBreak) + 1;
        } else {
            const size_t n = fittingPrefix(rest, length - p, kWrapBreakWidth);
            copyText(line, kConvLineSize, rest, n);
            p += n;
        }
    }
}

// Each option gets two rows, split at the first '#', else at the last blank that fits, else inside
// a word. The second row takes all that remains and is not measured.
void wrapPcOptions() {
    if (!validNode(currentConvNode)) return;
    std::memset(gPcOptionLines, 0, sizeof gPcOptionLines);
    UiScreenServices& ui = uiScreenServices();
    const ConvNode& n = gConvNodes[currentConvNode];
    for (int i = 0; i < kConvOptionCount; ++i) {
        const char* text = n.pcText[i];
        const size_t length = std::strlen(text);
        if (const char* hash = std::strchr(text, '#')) {
            copyText(gPcOptionLines[i][0], kConvLineSize, text, static_cast<size_t>(hash - text));
            copyText(gPcOptionLines[i][1], kConvLineSize, hash + 1);
        } else if (ui.measureText(text) < kWrapWidth) {
            copyText(gPcOptionLines[i][0], kConvLineSize, text);
        } else {
            long split = -1;
            for (size_t s = 0; s < length; ++s) {
                if (text[s] == ' ' && measurePrefix(text, s) <= kOptionBreakWidth) split = static_cast<long>(s);
            }
            if (split >= 0) {
                copyText(gPcOptionLines[i][0], kConvLineSize, text, static_cast<size_t>(split));
                copyText(gPcOptionLines[i][1], kConvLineSize, text + split + 1);
            } else {
                const size_t k = fittingPrefix(text, length, kOptionBreakWidth);
                copyText(gPcOptionLines[i][0], kConvLineSize, text, k);
                copyText(gPcOptionLines[i][1], kConvLineSize, text + k);
            }
        }
    }
}

void startConversation(const char* file) {
    UiScreenServices& ui = uiScreenServices();
    ui.stopAllSounds();
    if (file == nullptr) return;
    // The name, and then the read, are checked before anything is cleared. On failure the old
    // nodes and gConversationActive stay unchanged, and that flag is how the chain op-code
    // notices.
    if (!isSafeDataName(file)) {
        reportFileProblem(file, "a conversation that is not a name inside the data folder");
        return;
    }
    char path[128];
    // Built before the node table is cleared: for an entry op-code, file points into a node's own
    // data, which the clearing wipes.
    std::snprintf(path, sizeof path, "%s%s", ui.languageFolder(), file);
    const int got = ui.readDataFile(path, gConvFileBuffer, kConvFileLimit);
    if (got < 0) return;
    gConvFileBuffer[got] = 0;
    ui.stopAllSounds();
    clearConversationNodes();
    parseConversationText(gConvFileBuffer);
    if (!gConvProblems.empty()) reportFileProblem(path, gConvProblems);

    gConvTypeChar = 0;
    gConvTypeLine = 0;
    gConversationActive = 1;
    // Must be set before wrapPcOptions, which takes its texts from the current node.
    currentConvNode = 1;
    gConvTyping = 1;
    gConvEntryOpDone = 0;
    selectFirstOption(1);
    gConvShown = 0;
    wrapNpcText(gConvNodes[1].npcText);
    wrapPcOptions();
    if (gConvNodes[1].npcPortrait[0]) loadNpcPortrait(gConvNodes[1].npcPortrait);
    ui.setUIState(kUIStateConversation, 0, 0);
}

void runConversationOpCode(uint32_t op, const char* data) {
    UiScreenServices& ui = uiScreenServices();
    ui.stopAllSounds();
    if (data == nullptr) data = "";
    switch (op) {
    case ConvOpLoadLevel:
        if (isSafeDataName(data)) ui.loadLevel(data);
        break;
    case ConvOpChain:
        // Cleared first so that the flag shows the outcome: startConversation sets it again only
        // after the file has been read.
        gConversationActive = 0;
        startConversation(data);
        // A file that does not open would leave the conversation state with nothing to run.
        if (!gConversationActive) endConversation();
        break;
    case ConvOpSound:
        if (isSafeDataName(data)) ui.playSound(data, false);
        break;
    case ConvOpFireGroup:
        ui.fireTriggerGroup(static_cast<uint8_t>(decimal(data)), ui.player());
        break;
    case ConvOpVoice:
        if (ui.hasMusicPlayer() && isSafeDataName(data)) {
            const std::string path = std::string("data/Sounds/Conversations/") + data;
            ui.playMusic(path.c_str(), false, ui.effectsVolume() * 4);
        }
        break;
    case ConvOpEndGame: {
        ui.resetWorld();
        ui.animationCleanup();
        ui.sleepMs(200);
        ui.precacheWorld1Critters();
        ui.sleepMs(200);
        ui.animationCleanup();
        ui.sleepMs(200);
        const bool started = startSlideshow("outro.txt");
        ui.sleepMs(200);
        gConversationActive = 0;
        ui.setGameInProgress(false);
        gSlideshowIsOutro = 1;
        // The conversation is already inactive here, so drawConversation would no longer end it;
        // without an outro, this goes back to play.
        if (!started) endConversation();
        break;
    }
    case ConvOpQuit:
        ui.requestQuit();
        break;
    default:
        break;
    }
}

void drawConversation(int) {
    UiScreenServices& ui = uiScreenServices();
    if (!gConversationActive || ui.uiState() != kUIStateConversation) return;
    ui.sleepMs(1);
    // This is where an answer leading to -1 takes effect: the button handler only stores the node,
    // and the next frame ends the conversation.
    if (currentConvNode == -1 || !validNode(currentConvNode)) {
        endConversation();
        return;
    }
    if (!gConvEntryOpDone) {
        // Marked first: an entry op-code that starts another conversation leaves that one's own
        // entry op-code to run on its first frame.
        gConvEntryOpDone = 1;
        const ConvNode& n = gConvNodes[currentConvNode];
        runConversationOpCode(n.npcOpCode, n.npcDataCode);
        // The op-code may have loaded a level, started the outro or ended the conversation, so
        // everything is checked again before drawing. If a chained file has started and the state
        // still holds, its node 1 is drawn in this same frame.
        if (!gConversationActive || ui.uiState() != kUIStateConversation || !validNode(currentConvNode)) return;
    }
    ui.drawSprite(gPcPortraitTexture, gPcPosX - 2, gPcPosY, 0xFFFFFFFFu);
    ui.drawSprite(gNpcPortraitTexture, gNpcPosX + 1, gNpcPosY, 0xFFFFFFFFu);
    if (!gConvTyping) {
        for (int i = 0; i < kConvNpcLineCount; ++i) {
            ui.drawText(kNpcTextX, kNpcTextY + kNpcLineStep * i, gNpcTextLines[i], 0);
        }
        for (int i = 0; i < kConvOptionCount; ++i) {
            const int style = (i == gConvSelectedOption) ? 1 : 0;
            // Options are 31 pixels apart with rows 15 apart: the second one is drawn at 181 and
            // 196.
            ui.drawText(10, 150 + 31 * i, gPcOptionLines[i][0], style);
            ui.drawText(15, 165 + 31 * i, gPcOptionLines[i][1], style);
        }
    } else {
        typeStep();
    }
    gConvShown = 1;
}

// Returns whether the press was used up. During typing, any button just completes the text, so an
// answer needs a further press. Afterwards, buttons without a function here are used up too.
bool handleConversationButton(LogicalButton b) {
    if (!gConversationActive || !gConvShown) return false;
    if (gConvTyping) {
        finishTyping();
        return true;
    }
    UiScreenServices& ui = uiScreenServices();
    if (!validNode(currentConvNode)) return true;
    const ConvNode& n = gConvNodes[currentConvNode];
    int sel = gConvSelectedOption;
    if (sel < 0 || sel >= kConvOptionCount) sel = gConvSelectedOption = 0;
    switch (b) {
    case ButtonUp:
        if (sel != 0 && n.pcDest[sel - 1] != 0) gConvSelectedOption = sel - 1;
        break;
    case ButtonDown:
        // Down also requires a text longer than one character, while Up looks only at the
        // destination. Neither jumps over a missing option to reach one beyond it.
        if (sel != 2 && std::strlen(n.pcText[sel + 1]) > 1 && n.pcDest[sel + 1] != 0) gConvSelectedOption = sel + 1;
        break;
    case ButtonPlay: {
        const int32_t frame = ui.frameCounter();
        // Takes at most one answer for each value of the frame counter.
        if (gConvLastPlayFrame == frame) break;
        gConvLastPlayFrame = frame;
        const uint32_t op = n.pcOpCode[sel];
        // A chained file sets the current node itself, or endConversation sets it to -1, so the
        // old node's destination must not be applied afterwards. The name is copied because
        // loading clears the node it came from.
        if (op == ConvOpChain) {
            char data[kConvNameSize];
            copyText(data, sizeof data, n.pcDataCode[sel]);
            runConversationOpCode(op, data);
            break;
        }
        // Copied first: the op-code may load a level or start the outro.
        int32_t dest = n.pcDest[sel];
        char data[kConvNameSize];
        copyText(data, sizeof data, n.pcDataCode[sel]);
        runConversationOpCode(op, data);
        // An option that does not exist, or leads outside the table, ends the conversation
        // rather than leave it on a node that is not there.
        if (!validNode(dest)) dest = -1;
        currentConvNode = dest;
        if (validNode(dest)) {
            // Runs before the new node's text is typed, so the highlight is already on an existing
            // option when the options appear.
            selectFirstOption(dest);
            beginNode(dest);
        }
        break;
    }
    case ButtonMenu:
        // The conversation stays active with its node and selection unchanged; just the UI state
        // moves to the menu.
        ui.setUIState(kUIStateGameMenu, 0, 0);
        break;
    default:
        break;
    }
    return true;
}
