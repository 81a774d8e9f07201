// The conversations of the hall on 3-2: one short page for every conversation kind whose text no
// boss or scripted room writes, in all five language folders. Each page names its own file, so a
// reader can tell which tile opened it.
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"

namespace {

// The files the hall's conversation tiles open (their kinds are listed in the level source); 712 and
// 753 stand in the hall too but open nothing.
const char* const kHallConversations[] = {
    "1_1_CH_Pervis1.txt",      "1_1_CH_Cryptkeeper1.txt", "1_2_CH_Gatekeeper1.txt",  "1_3_CH_Kahuna1.txt",
    "1_4_CH_Kahuna3.txt",      "1_4_CH_Kahuna4.txt",      "2_2_PX_MotherVoice1.txt",
    "2_2_PX_MotherVoice2.txt", "2_2_PX_MotherVoice3.txt", "2_3_PX_Mother.txt",       "3_1_SS_Kahuna1.txt",
    "3_2_SS_Kahuna2.txt",      "3_3_SS_Kahuna3.txt",      "4_1_AB_Kahuna1.txt",      "4_1_AB_Caterpiller.txt",
    "4_2_AB_WhiteRabbit2.txt", "4_2_AB_Jabberwock.txt",   "4_3_AB_Cheshire1.txt",    "5_1_CT_Cthuluhoop.txt",
};

const char* const kLanguages[] = {"English", "French", "Italian", "German", "Spanish"};

// One page and a goodbye, as CRLF keyword text.
std::string page(const std::string& npcText) {
    const std::vector<std::string> lines = {
        "PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252", "PCPosY=80", "ID=1",
        "NPCPortrait=data/Textures/UI/Conv/kahuna", "NPCText=" + npcText, "NPCOpCode=0", "NPCDataCode=",
        "PCText1=Goodbye", "PCDest1=-1", "PCOpCode1=0", "PCDataCode1=", "PCText2=", "PCDest2=0", "PCOpCode2=0",
        "PCDataCode2=", "PCText3=", "PCDest3=0", "PCOpCode3=0", "PCDataCode3="};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

SAMPLE_CARD_PART("hall conversations", 26) {
    for (const char* language : kLanguages)
        for (const char* file : kHallConversations) {
            const std::string name = std::string(file).substr(0, std::string(file).size() - 4);
            ctx.card.writeCrlfText(std::string("data/Localized/") + language + "/" + file,
                                   page("This is " + name + ".#Walk on to the next."));
        }
}
