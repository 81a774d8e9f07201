// Branching conversations with the game's characters: a localised file of nodes, each an NPC line
// with a portrait and an entry op-code, and up to three player options leading to further nodes.
// The conversation runs as its own UI state over the world, typing the NPC text out two
// characters a frame.
#pragma once

#include <cstdint>
#include <string>

#include "critters/start_conversation.h"
#include "engine/input.h"

inline constexpr int kConvNodeCount = 64;  // node 0 is never used
inline constexpr int kConvOptionCount = 3;
inline constexpr int kConvNameSize = 128;
inline constexpr int kConvTextSize = 1024;
inline constexpr int kConvFileLimit = 16383;
inline constexpr int kConvNpcLineCount = 6;
inline constexpr int kConvLineSize = 128;

enum ConvOpCode : uint32_t {
    ConvOpNone = 0,
    ConvOpLoadLevel = 2,   // data: map path
    ConvOpChain = 3,       // data: conversation file that replaces this one
    ConvOpSound = 4,       // data: sound file
    ConvOpFireGroup = 5,   // data: trigger group number
    ConvOpVoice = 6,       // data: voice file under data/Sounds/Conversations/
    ConvOpEndGame = 7,     // the outro slideshow
    ConvOpQuit = 8,
};

struct ConvNode {
    uint32_t id;
    char npcPortrait[kConvNameSize];
    char npcText[kConvTextSize];
    uint32_t npcOpCode;
    char npcDataCode[kConvNameSize];
    char pcText[kConvOptionCount][kConvTextSize];
    int32_t pcDest[kConvOptionCount];  // 1..63 next node, -1 end, 0 no such option
    uint32_t pcOpCode[kConvOptionCount];
    char pcDataCode[kConvOptionCount][kConvNameSize];
};

extern ConvNode gConvNodes[kConvNodeCount];
extern uint32_t gNpcPortraitTexture;
extern uint32_t gPcPortraitTexture;
extern int32_t gNpcPosX, gNpcPosY, gPcPosX, gPcPosY;
extern int32_t gConvParseNode;   // node the parser fills; -1 before the first valid ID
extern int32_t currentConvNode;  // -1: no conversation, or it has ended
extern char gNpcTextLines[kConvNpcLineCount][kConvLineSize];
extern char gPcOptionLines[kConvOptionCount][2][kConvLineSize];
extern uint8_t gConvTyping, gConvShown, gConvEntryOpDone;
extern int32_t gConvTypeLine, gConvTypeChar;
extern int32_t gConvSelectedOption;
extern int32_t gConvLastPlayFrame;
extern uint8_t gConversationActive;

// Once, at start-up: no conversation, no node, no portraits.
void initConversations();
// startConversation, which the behaviours and the trigger kinds call too, is declared with them
// (critters/start_conversation.h).
bool isConversationActive();
void drawConversation(int dt);
bool handleConversationButton(LogicalButton b);
void runConversationOpCode(uint32_t op, const char* data);

void clearConversationNodes();
// Splits a file image (terminated) into KEY=VALUE lines and parses each; the buffer is cut up.
void parseConversationText(char* text);
void parseConversationLine(const char* key, char* value);
void wrapNpcText(const char* text);
void wrapPcOptions();

// What was wrong with the last file parsed (bad node numbers, keys outside a node, no node 1);
// empty when nothing was. Such keys are skipped.
const std::string& conversationFileProblems();
