// The menus' content: the localised text files of the five languages (CR LF lines, Windows-1252
// letters), the storage-card screen texts, and the menu pictures: frame pieces, slide arrows, the
// four button glyphs (the desktop keys that play them) and the particles that rise behind the menus.
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"

namespace {

// One record of translated text, from which the "menu texts" part writes four files. languages()
// fills it with plain brace lists, so values are matched to fields by position: moving a field
// here means moving the value in all five entries there.
struct Language {
    const char* folder;
    // A line's place is its meaning: index 0 is the "continue" text in all five languages, index
    // 35 the warning under the erase question. A new line has to go in at the same index in all of
    // them.
    std::vector<std::string> menu;  // the 36 lines of MenuText.txt
    // A line starting with <H> is a heading. The five lists have the same shape, eight lines
    // ending in that language's word for "end".
    std::vector<std::string> credits;
    // A flat list of 60 strings made by spellLines(). Row r starts at index (r - 3) * 3, so row 3
    // starts at 0 and row 22 at 57.
    std::vector<std::string> spells;  // three lines a learnable spell, rows 3 to 22
    const char* levelWord;            // "Level" in level names
    // levelNames() reads indexes 0 to 4 without checking the size, so a shorter list would be read
    // past its end.
    std::vector<std::string> worlds;  // the five worlds' names
};

// The names of the learnable spells, rows 3 to 22, and what each does, two short lines.
const char* const kSpellNamesEnglish[20][3] = {
    {"Speed Freak", "Run twice as fast", "for five seconds."},
    {"World of Hurt", "Your shots do", "double damage."},
    {"Lock and Load", "Shoot without", "waiting."},
    {"Surf's Up", "A wave washes", "the monsters away."},
    {"Great Balls of Fire", "Fire aspect:", "shots burn."},
    {"Ice Scream", "Frost aspect:", "shots freeze."},
    {"Super Soaker", "Water aspect:", "shots soak."},
    {"Electroshock", "Lightning aspect:", "shots stun."},
    {"Ray Guns", "Metal aspect:", "shots pierce."},
    {"Frostbite", "Freezes everything", "around you."},
    {"St Elmo's Fire", "Sparks dance", "around you."},
    {"Stormy Weather", "Lightning strikes", "the monsters."},
    {"It's a Twister", "A whirlwind", "sweeps the yard."},
    {"Slow Motion", "The monsters", "slow down."},
    {"Time Lapse", "Time stands", "almost still."},
    {"Supersize Me", "You grow", "and stomp."},
    {"Love Bees", "Bees fly out", "and sting."},
    {"Healing Wind", "Your health", "comes back."},
    {"Mondo Mana", "Your mana", "comes back."},
    {"Apes of Wrath", "Monkeys run", "riot."},
};

// The same in French.
const char* const kSpellNamesFrench[20][3] = {
    {"Fou de vitesse", "Deux fois plus vite", "pour cinq secondes."},
    {"Monde de douleur", "Vos tirs font", "des d\xE9g\xE2ts doubl\xE9s."},
    {"Arme au poing", "Tirez sans", "attendre."},
    {"Sur la vague", "Une vague emporte", "les monstres."},
    {"Boules de feu", "Aspect feu :", "les tirs br\xFBlent."},
    {"Cr\xE8me glac\xE9" "e", "Aspect givre :", "les tirs g\xE8lent."},
    {"Super arroseur", "Aspect eau :", "les tirs trempent."},
    {"\xC9lectrochoc", "Aspect foudre :", "les tirs \xE9tourdissent."},
    {"Pistolets laser", "Aspect m\xE9tal :", "les tirs percent."},
    {"Engelures", "G\xE8le tout", "autour de vous."},
    {"Feu de Saint-Elme", "Des \xE9tincelles", "dansent autour."},
    {"Temps d'orage", "La foudre frappe", "les monstres."},
    {"C'est une tornade", "Un tourbillon", "balaie la cour."},
    {"Ralenti", "Les monstres", "ralentissent."},
    {"Acc\xE9l\xE9r\xE9", "Le temps s'arr\xEAte", "presque."},
    {"Format g\xE9" "ant", "Vous grandissez", "et \xE9" "crasez tout."},
    {"Abeilles d'amour", "Des abeilles sortent", "et piquent."},
    {"Vent gu\xE9risseur", "Votre sant\xE9", "revient."},
    {"M\xE9ga mana", "Votre mana", "revient."},
    {"Singes de la col\xE8re", "Les singes", "s\xE8ment le chaos."},
};

// The same in Italian.
const char* const kSpellNamesItalian[20][3] = {
    {"Velocista", "Corri il doppio", "per cinque secondi."},
    {"Mondo di dolore", "I tuoi colpi fanno", "danno doppio."},
    {"Carica e spara", "Spara senza", "aspettare."},
    {"Cavalca l'onda", "Un'onda spazza", "via i mostri."},
    {"Palle di fuoco", "Aspetto fuoco:", "i colpi bruciano."},
    {"Urlo di ghiaccio", "Aspetto gelo:", "i colpi congelano."},
    {"Super spruzzo", "Aspetto acqua:", "i colpi inzuppano."},
    {"Elettroshock", "Aspetto fulmine:", "i colpi stordiscono."},
    {"Pistole a raggi", "Aspetto metallo:", "i colpi trapassano."},
    {"Congelamento", "Congela tutto", "intorno a te."},
    {"Fuoco di Sant'Elmo", "Scintille danzano", "intorno a te."},
    {"Tempo di tempesta", "I fulmini colpiscono", "i mostri."},
    {"\xC8 un tornado", "Un turbine", "spazza il cortile."},
    {"Rallentatore", "I mostri", "rallentano."},
    {"Tempo sospeso", "Il tempo \xE8 quasi", "fermo."},
    {"Formato gigante", "Cresci", "e schiacci."},
    {"Api dell'amore", "Escono le api", "e pungono."},
    {"Vento curativo", "La tua salute", "ritorna."},
    {"Mana a volont\xE0", "Il tuo mana", "ritorna."},
    {"Scimmie furiose", "Le scimmie", "scatenano il caos."},
};

// The same in German.
const char* const kSpellNamesGerman[20][3] = {
    {"Tempoteufel", "Doppelt so schnell", "f\xFCr f\xFCnf Sekunden."},
    {"Welt voller Schmerz", "Deine Sch\xFCsse machen", "doppelten Schaden."},
    {"Durchladen", "Schie\xDF" "en ohne", "zu warten."},
    {"Wellenreiter", "Eine Welle sp\xFClt", "die Monster weg."},
    {"Gro\xDF" "e Feuerb\xE4lle", "Feueraspekt:", "Sch\xFCsse brennen."},
    {"Eiskalt", "Frostaspekt:", "Sch\xFCsse frieren ein."},
    {"Superspritze", "Wasseraspekt:", "Sch\xFCsse durchn\xE4ssen."},
    {"Elektroschock", "Blitzaspekt:", "Sch\xFCsse bet\xE4uben."},
    {"Strahlenkanonen", "Metallaspekt:", "Sch\xFCsse durchbohren."},
    {"Frostbiss", "Friert alles", "um dich herum ein."},
    {"Elmsfeuer", "Funken tanzen", "um dich herum."},
    {"Gewitter", "Blitze treffen", "die Monster."},
    {"Wirbelsturm", "Ein Wirbelwind", "fegt den Hof."},
    {"Zeitlupe", "Die Monster", "werden langsam."},
    {"Zeitraffer", "Die Zeit steht", "fast still."},
    {"Riesengro\xDF", "Du w\xE4" "chst", "und stampfst."},
    {"Liebesbienen", "Bienen fliegen aus", "und stechen."},
    {"Heilender Wind", "Deine Gesundheit", "kehrt zur\xFC" "ck."},
    {"Mega-Mana", "Dein Mana", "kehrt zur\xFC" "ck."},
    {"Affen des Zorns", "Affen laufen", "Amok."},
};

// The same in Spanish.
const char* const kSpellNamesSpanish[20][3] = {
    {"Velocista", "Corre el doble", "por cinco segundos."},
    {"Mundo de dolor", "Tus disparos hacen", "doble da\xF1o."},
    {"Listo para disparar", "Dispara sin", "esperar."},
    {"\xA1" "A surfear!", "Una ola arrastra", "a los monstruos."},
    {"Bolas de fuego", "Aspecto fuego:", "los disparos queman."},
    {"Grito helado", "Aspecto hielo:", "los disparos hielan."},
    {"S\xFAper mojador", "Aspecto agua:", "los disparos empapan."},
    {"Electrochoque", "Aspecto rayo:", "los disparos aturden."},
    {"Pistolas de rayos", "Aspecto metal:", "los disparos perforan."},
    {"Congelaci\xF3n", "Congela todo", "a tu alrededor."},
    {"Fuego de San Telmo", "Bailan chispas", "a tu alrededor."},
    {"Tiempo tormentoso", "Los rayos golpean", "a los monstruos."},
    {"\xA1" "Es un tornado!", "Un remolino", "barre el patio."},
    {"C\xE1mara lenta", "Los monstruos", "van m\xE1s lentos."},
    {"Lapso de tiempo", "El tiempo casi", "se detiene."},
    {"Tama\xF1o gigante", "Creces", "y aplastas."},
    {"Abejas del amor", "Salen abejas", "y pican."},
    {"Viento sanador", "Tu salud", "vuelve."},
    {"Man\xE1 a tope", "Tu man\xE1", "vuelve."},
    {"Simios de la ira", "Los monos", "se desmadran."},
};


// Flattens a spell table into the line order of spells.txt. The parameter is a reference to an
// array of exactly 20 by 3, so a table with other dimensions does not compile. A row left short
// would still compile but hold null pointers, which must not be turned into a std::string.
std::vector<std::string> spellLines(const char* const (&names)[20][3]) {
    std::vector<std::string> lines;
    for (const auto& s : names) {
        lines.push_back(s[0]);
        lines.push_back(s[1]);
        lines.push_back(s[2]);
    }
    return lines;
}

// Builds the five records afresh on each call. Their order is English, French, Italian, German,
// Spanish, the same order in which the two .loc files written below list their translations. The
// folder strings become directory names under data/Localized/.
std::vector<Language> languages() {
    std::vector<Language> all;
    // The values follow the struct: folder, menu lines, credits, spells, level word, worlds. The
    // underscore in "Press _" is not a blank but the mark that the text shows as the picture of
    // the down button.
    all.push_back({"English",
                   {"Continue", "Back", "Backlight", "Volume", "Effects", "Music", "Difficulty", "Language",
                    "Leave the game?", "Quit Zelqorin?", "Yes", "No", "Spell book", "Level select", "Quit",
                    "New game", "Options", "Credits", "Game menu", "Main menu", "The game could not be saved.",
                    "The card may be full", "or locked.", "Play on without saving?", "", "Read the message",
                    "Press _", "The battery is low.", "The battery is empty: the game ends.", "Press _",
                    "Erase progress", "Erase all progress?", "Easy", "Normal", "Hard",
                    "This cannot be undone."},
                   {"<H>Zelqorin for Linux", "", "<H>Programming", "The Zelqorin team", "", "<H>Thanks",
                    "Everyone who played", "end"},
                   spellLines(kSpellNamesEnglish),
                   "Level",
                   {"Snowfields", "Toy Works", "Chocolate Hills", "Abbey", "Citadel"}});
    // Accented letters are single Windows-1252 bytes written as hex escapes. A \x escape swallows
    // any hex digits that follow, so the literal is cut after it: "Cr\xE9" "dits" gives an e-acute
    // and then "dits", while "\xE9dits" would take the d as a third digit.
    all.push_back({"French",
                   {"Continuer", "Retour", "R\xE9" "tro\xE9" "clairage", "Volume", "Effets", "Musique",
                    "Difficult\xE9", "Langue", "Quitter la partie ?", "Quitter Zelqorin ?", "Oui", "Non",
                    "Grimoire", "Choix du niveau", "Quitter", "Nouvelle partie", "Options", "Cr\xE9" "dits",
                    "Menu du jeu", "Menu principal", "La partie n'a pas pu \xEA" "tre sauv\xE9" "e.",
                    "La carte est peut-\xEA" "tre pleine", "ou verrouill\xE9" "e.", "Jouer sans sauvegarder ?",
                    "", "Lire le message", "Appuyez sur _", "La batterie est faible.",
                    "Batterie vide : le jeu s'arr\xEA" "te.", "Appuyez sur _", "Effacer la progression",
                    "Effacer toute la progression ?", "Facile", "Normal", "Difficile",
                    "C'est d\xE9" "finitif."},
                   {"<H>Zelqorin pour Linux", "", "<H>Programmation", "L'\xE9" "quipe Zelqorin", "",
                    "<H>Merci", "\xC0 tous les joueurs", "fin"},
                   spellLines(kSpellNamesFrench),
                   "Niveau",
                   {"Champs de neige", "Fabrique de jouets", "Collines de chocolat", "Abbaye", "Citadelle"}});
    // No literal in this entry needs cutting, because each escape is followed by a space or by the
    // end of the string.
    all.push_back({"Italian",
                   {"Continua", "Indietro", "Retroilluminazione", "Volume", "Effetti", "Musica",
                    "Difficolt\xE0", "Lingua", "Lasciare la partita?", "Uscire da Zelqorin?", "S\xEC", "No",
                    "Libro degli incantesimi", "Scelta del livello", "Esci", "Nuova partita", "Opzioni",
                    "Riconoscimenti", "Menu di gioco", "Menu principale", "Impossibile salvare la partita.",
                    "La scheda potrebbe essere piena", "o bloccata.", "Continuare senza salvare?", "",
                    "Leggi il messaggio", "Premi _", "La batteria \xE8 scarica.",
                    "Batteria esaurita: il gioco termina.", "Premi _", "Cancella i progressi",
                    "Cancellare tutti i progressi?", "Facile", "Normale", "Difficile",
                    "Non si pu\xF2 annullare."},
                   {"<H>Zelqorin per Linux", "", "<H>Programmazione", "La squadra di Zelqorin", "",
                    "<H>Grazie", "A tutti i giocatori", "fine"},
                   spellLines(kSpellNamesItalian),
                   "Livello",
                   {"Campi di neve", "Fabbrica dei giocattoli", "Colline di cioccolato", "Abbazia",
                    "Cittadella"}});
    // The cut matters here wherever a, b, c, d, e or f follows an umlaut, as in "Zur\xFC" "ck".
    // The level word is the same as in English, so in levels.txt the two languages differ by their
    // world names.
    all.push_back({"German",
                   {"Weiter", "Zur\xFC" "ck", "Beleuchtung", "Lautst\xE4" "rke", "Effekte", "Musik",
                    "Schwierigkeit", "Sprache", "Spiel verlassen?", "Zelqorin beenden?", "Ja", "Nein",
                    "Zauberbuch", "Levelauswahl", "Beenden", "Neues Spiel", "Optionen", "Mitwirkende",
                    "Spielmen\xFC", "Hauptmen\xFC", "Das Spiel konnte nicht gespeichert werden.",
                    "Die Karte ist vielleicht voll", "oder gesperrt.", "Ohne Speichern weiterspielen?", "",
                    "Nachricht lesen", "Dr\xFC" "cke _", "Der Akku ist fast leer.",
                    "Der Akku ist leer: das Spiel endet.", "Dr\xFC" "cke _", "Fortschritt l\xF6" "schen",
                    "Den ganzen Fortschritt l\xF6" "schen?", "Leicht", "Normal", "Schwer",
                    "Das l\xE4" "sst sich nicht r\xFC" "ckg\xE4" "ngig machen."},
                   {"<H>Zelqorin f\xFC" "r Linux", "", "<H>Programmierung", "Das Zelqorin-Team", "",
                    "<H>Danke", "An alle Spieler", "Ende"},
                   spellLines(kSpellNamesGerman),
                   "Level",
                   {"Schneefelder", "Spielzeugfabrik", "Schokoladenh\xFC" "gel", "Abtei", "Zitadelle"}});
    // \xBF is the inverted question mark that opens a Spanish question. In "\xBF" "Dejar la
    // partida?" the cut is needed because a capital D counts as a hex digit too.
    all.push_back({"Spanish",
                   {"Continuar", "Volver", "Retroiluminaci\xF3" "n", "Volumen", "Efectos", "M\xFA" "sica",
                    "Dificultad", "Idioma", "\xBF" "Dejar la partida?", "\xBF" "Salir de Zelqorin?", "S\xED",
                    "No", "Libro de hechizos", "Elegir nivel", "Salir", "Nueva partida", "Opciones",
                    "Cr\xE9" "ditos", "Men\xFA de juego", "Men\xFA principal",
                    "No se pudo guardar la partida.", "Puede que la tarjeta est\xE9 llena", "o bloqueada.",
                    "\xBF" "Seguir sin guardar?", "", "Leer el mensaje", "Pulsa _", "La bater\xED" "a est\xE1 baja.",
                    "Bater\xED" "a agotada: el juego termina.", "Pulsa _", "Borrar el progreso",
                    "\xBF" "Borrar todo el progreso?", "F\xE1" "cil", "Normal", "Dif\xED" "cil",
                    "No se puede deshacer."},
                   {"<H>Zelqorin para Linux", "", "<H>Programaci\xF3" "n", "El equipo de Zelqorin", "",
                    "<H>Gracias", "A todos los jugadores", "fin"},
                   spellLines(kSpellNamesSpanish),
                   "Nivel",
                   {"Campos de nieve", "F\xE1" "brica de juguetes", "Colinas de chocolate", "Abad\xED" "a",
                    "Ciudadela"}});
    return all;
}

// The levels of each world, in the order of the level table.
constexpr int kLevelsPerWorld[5] = {3, 3, 5, 4, 2};

// Ends each entry with a newline, the last one included, so n entries give n lines and an empty
// list gives an empty string. An empty entry still makes a line of its own, which keeps the
// entries after it at their line numbers. Line ends are bare \n here; the callers pass the result
// to writeCrlfText().
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Generates the text of levels.txt from the world names and kLevelsPerWorld, so no level name is
// typed out by hand. The counts 3, 3, 5, 4 and 2 give 17 lines.
std::string levelNames(const Language& l) {
    std::string out;
    for (int w = 0; w < 5; ++w)
        for (int k = 1; k <= kLevelsPerWorld[w]; ++k)
            out += l.worlds[w] + " - " + l.levelWord + " " + std::to_string(k) + "\n";
    return out;
}

// Takes the path without its extension and encodes the image before handing it to the card. The
// caller picks the format: Rgb565 stores no alpha and suits the opaque bars, while Argb4444 keeps
// four bits of alpha for pictures with clear or soft parts.
void writeTexture(const CardWriter& card, const std::string& name, const RgbaImage& img, DdsFormat f) {
    card.writeBytes(name + ".dds", writeDds(img, f));
}

// The frame's pieces. The top bar, under the page's heading (written in black), is pale stone
// with a bronze edge along its bottom; the bottom bar, under the white version line, dark stone
// with a gold edge along its top.
RgbaImage topBar(uint32_t w, uint32_t h) {
    // h must be at least 4, since h - 4 is unsigned and would wrap round to a huge row number.
    RgbaImage img(w, h);
    img.fill(208, 200, 176);
    // A thin darker line on every fourth row, starting at row 0, gives the stone its grain.
    for (uint32_t y = 0; y < h; y += 4) img.fillRect(0, y, w, y + 1, 192, 184, 160);
    // Drawn after the grain because they overlap: with h = 32 the edge covers rows 28 to 30 and
    // hides the grain line on row 28. The bottom row, 31, stays stone.
    img.fillRect(0, h - 4, w, h - 1, 168, 120, 40);
    return img;
}
// Built like topBar(), but the edge is counted from the top, so its place does not depend on h.
RgbaImage bottomBar(uint32_t w, uint32_t h) {
    RgbaImage img(w, h);
    img.fill(60, 54, 70);
    for (uint32_t y = 0; y < h; y += 4) img.fillRect(0, y, w, y + 1, 78, 70, 92);
    // Covers rows 1 and 2. The grain falls on rows 0, 4, 8 and so on, so row 0 keeps its lighter
    // line above the gold.
    img.fillRect(0, 1, w, 3, 220, 180, 60);
    return img;
}

// The left corner: the top bar with a bronze knot at its outer end (gold while it flashes); drawn
// mirrored on the right.
RgbaImage frameCorner(bool flash) {
    // Starting from topBar() at the height of the long bar, 32, makes the grain and the bronze
    // edge run on from one piece to the next. The knot is centred on (14, 14) and reaches rows 5
    // to 23, so it stays clear of the edge on row 28. Subtracting 14.0 rather than 14 makes the
    // difference a double; unsigned values would wrap for x or y below 14. Unlit, the knot has the
    // same bronze as the edge.
    RgbaImage img = topBar(64, 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            if (std::hypot(x - 14.0, y - 14.0) < 10.0) img.set(x, y, flash ? 255 : 168, flash ? 220 : 120, flash ? 60 : 40);
    return img;
}

// A gold chevron pointing right, on a clear background: the right-hand arrow as drawn, the
// left-hand one mirrored, so both point outwards to the neighbouring tabs.
RgbaImage slideArrow(bool flash) {
    // The chevron is built from 32 one-row strips, each 12 pixels wide, shifted sideways by their
    // distance from the middle.
    RgbaImage img(64, 64);
    // Clears the background to zero alpha, which is why the arrows are stored as Argb4444.
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 16; y < 48; ++y) {
        // d falls from 16 at row 16 to 1 at row 31, then rises from 1 at row 32 to 16 at row 47.
        // Taking 31 rather than 32 in the second half makes the halves exact mirrors with a tip
        // two rows thick.
        const uint32_t d = y < 32 ? 32 - y : y - 31;
        // A small d moves the strip to the right: row 16 covers x = 24 to 35 and row 31 covers x =
        // 39 to 50, so the point faces right. d is at most 16, so 40 - d cannot wrap below zero.
        img.fillRect(40 - d, y, 52 - d, y + 1, flash ? 255 : 220, flash ? 240 : 180, 60);
    }
    return img;
}

// The pictures the texts show for the four shoot buttons ('_' down, '^' up, '<' left, '>' right),
// drawn as the desktop keys that play them: Enter, Ctrl, Shift and Space, each a light key cap
// with its usual legend in dark. 16 pixels square, as the text lays them out.
using KeyLegend = std::vector<const char*>;  // 16 rows of 16: '#' a legend pixel
// A bent arrow pointing left. Each source line holds four rows, top to bottom. Keep marks within
// columns 2 to 13 and rows 2 to 12, the face that keyGlyph() paints; outside it they would fall on
// the rim or the clear border.
const KeyLegend kEnterLegend = {
    "................", "................", "................", "............##..",
    "............##..", "............##..", ".....#......##..", "....##......##..",
    "...###########..", "...###########..", "....##..........", ".....#..........",
    "................", "................", "................", "................",
};
// The word "Ctrl" in tiny letters on rows 4 to 9, using the full width of the face from column 2
// to column 13.
const KeyLegend kCtrlLegend = {
    "................", "................", "................", "................",
    ".............#..", "..###..#.....#..", "..#...###.##.#..", "..#....#..#..#..",
    "..#....#..#..#..", "..###..##.#..#..", "................", "................",
    "................", "................", "................", "................",
};
// A hollow arrow pointing up, its head on rows 2 to 7 and its stem closed off on row 11.
const KeyLegend kShiftLegend = {
    "................", "................", ".......##.......", "......#..#......",
    ".....#....#.....", "....#......#....", "...#........#...", "..####....####..",
    ".....#....#.....", ".....#....#.....", ".....#....#.....", ".....######.....",
    "................", "................", "................", "................",
};
// A wide, flat bracket open at the top, low on the face in rows 7 to 10.
const KeyLegend kSpaceLegend = {
    "................", "................", "................", "................",
    "................", "................", "................", "..#..........#..",
    "..#..........#..", "..#..........#..", "..############..", "................",
    "................", "................", "................", "................",
};

// Paints the key from back to front, each step covering part of the one before, so the order of
// the fills matters. The legend is read without size checks: it needs 16 strings of at least 16
// characters.
RgbaImage keyGlyph(const KeyLegend& legend) {
    RgbaImage img(16, 16);
    img.fill(0, 0, 0, 0);
    // Leaves row 0 and columns 0 and 15 clear. After the later fills, what shows of this dark
    // colour is the rim round the face and the bottom row, 15.
    img.fillRect(1, 1, 15, 16, 70, 70, 80);      // the outline and the cap's dark side
    img.fillRect(1, 13, 15, 15, 150, 150, 160);  // its lower edge, the key's depth
    img.fillRect(2, 2, 14, 13, 225, 225, 232);   // the face
    // Has to come after the fills, which would otherwise paint the corner pixels solid again.
    img.set(1, 1, 0, 0, 0, 0);                   // rounded corners
    img.set(14, 1, 0, 0, 0, 0);
    img.set(1, 15, 0, 0, 0, 0);
    img.set(14, 15, 0, 0, 0, 0);
    // Comes last so that the dark marks lie on top of the face.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            if (legend[y][x] == '#') img.set(x, y, 20, 20, 40);
    return img;
}

// A soft round puff, brightest in the middle, for the rising particles.
RgbaImage puff(uint32_t side, double softness) {
    // The pixels are white throughout and the shape lives in the alpha alone, so blending at the
    // soft rim brings in no dark colour.
    RgbaImage img(side, side);
    const double r = side / 2.0;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps the puff symmetric when
            // side is even. Dividing by r makes d 0 in the middle and 1 at the edge, whatever the
            // size.
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            // Beyond the circle, as in the corners, 1 - d is negative, and std::pow of a negative
            // number with a fractional exponent is not a number, so those pixels are set to 0
            // first. A higher softness fades sooner: at d = 0.5 the alpha is 128 for 1.0, 90 for
            // 1.5 and 45 for 2.5.
            const double a = d >= 1 ? 0 : std::pow(1 - d, softness);
            // a lies between 0 and 1, so the rounded value fits a byte.
            img.set(x, y, 255, 255, 255, static_cast<uint8_t>(std::lround(a * 255)));
        }
    return img;
}

// A four-pointed white spark.
RgbaImage spark() {
    RgbaImage img(16, 16);
    // White with zero alpha rather than black, so that filtering between the spark and its
    // surroundings does not darken its edges.
    img.fill(255, 255, 255, 0);
    // The middle of a 16-pixel picture lies between pixels 7 and 8, so each arm is two pixels
    // thick to stay centred. The arms run from 2 to 13, leaving a clear margin of two pixels on
    // each side.
    for (uint32_t i = 2; i < 14; ++i) {
        img.set(i, 7, 255, 255, 255, 255);
        img.set(i, 8, 255, 255, 255, 255);
        img.set(7, i, 255, 255, 255, 255);
        img.set(8, i, 255, 255, 255, 255);
    }
    return img;
}

}  // namespace

// Writes four text files for each of the five languages, then two .loc files that hold the
// translations together.
SAMPLE_CARD_PART("menu texts", 20) {
    CardWriter& card = ctx.card;
    // The loop keeps the temporary vector alive until it ends, so l can safely refer into it
    // without copying a record.
    for (const Language& l : languages()) {
        const std::string folder = std::string("data/Localized/") + l.folder + "/";
        card.writeCrlfText(folder + "MenuText.txt", joinLines(l.menu));
        card.writeCrlfText(folder + "credits.txt", joinLines(l.credits));
        card.writeCrlfText(folder + "spells.txt", joinLines(l.spells));
        // The one file of the four that is put together from parts instead of being joined from a
        // ready list.
        card.writeCrlfText(folder + "levels.txt", levelNames(l));
    }
    // The storage-card screens: a title line, then three lines a language in language order.
    card.writeCrlfText("data/lnt/sdcard.loc",
                       "Storage card\n"
                       "Please put the storage card\nwith Zelqorin back in.\nPress stop to quit.\n"
                       "Remettez la carte m\xE9" "moire\nde Zelqorin en place.\nAppuyez sur stop pour quitter.\n"
                       "Reinserire la scheda\ndi Zelqorin.\nPremi stop per uscire.\n"
                       "Bitte die Speicherkarte\nmit Zelqorin einlegen.\nStopp beendet das Spiel.\n"
                       "Vuelve a poner la tarjeta\nde Zelqorin.\nPulsa stop para salir.\n");
    card.writeCrlfText("data/lnt/quit.loc",
                       "Quit\n"
                       "Quit the game?\nWait\nQuit\n"
                       "Quitter le jeu ?\nAttendre\nQuitter\n"
                       "Uscire dal gioco?\nAttendi\nEsci\n"
                       "Spiel beenden?\nWarten\nBeenden\n"
                       "\xBF" "Salir del juego?\nEsperar\nSalir\n");
}

// Draws the menu pictures in code and stores them under fixed names; writeTexture() adds the
// extension.
SAMPLE_CARD_PART("menu textures", 10) {
    CardWriter& card = ctx.card;
    const std::string ui = "data/textures/ui/";
    // The bars and corners cover their whole rectangle, so they can use Rgb565, which spends no
    // bits on alpha.
    writeTexture(card, ui + "ver2/menu_top", topBar(256, 32), DdsFormat::Rgb565);
    writeTexture(card, ui + "ver2/menu_bottom", bottomBar(256, 16), DdsFormat::Rgb565);
    writeTexture(card, ui + "ver2/menu_corner", frameCorner(false), DdsFormat::Rgb565);
    writeTexture(card, ui + "ver2/menu_corner_flash", frameCorner(true), DdsFormat::Rgb565);
    // The plain and the lit arrow have the same outline and differ in colour alone, so swapping
    // one for the other does not move the shape.
    writeTexture(card, ui + "ver2/menu_slide_arrow", slideArrow(false), DdsFormat::Argb4444);
    writeTexture(card, ui + "ver2/menu_slide_arrow_flash", slideArrow(true), DdsFormat::Argb4444);
    // The texts' button pictures keep the device's names: left is rewind (Shift), right fast
    // forward (Space), up stop (Ctrl), down play (Enter).
    writeTexture(card, ui + "pvl_arrow_left", keyGlyph(kShiftLegend), DdsFormat::Argb4444);
    writeTexture(card, ui + "pvl_arrow_right", keyGlyph(kSpaceLegend), DdsFormat::Argb4444);
    writeTexture(card, ui + "pvl_arrow_up", keyGlyph(kCtrlLegend), DdsFormat::Argb4444);
    // This is the picture that stands for '_', so the "Press _" lines of MenuText.txt show the
    // Enter key.
    writeTexture(card, ui + "pvl_arrow_down", keyGlyph(kEnterLegend), DdsFormat::Argb4444);
    const std::string dust = "data/animations/dust_blast/dust_blast_";
    // The three puffs differ in size and fade: 0006 is as large as 0001 but more concentrated in
    // the middle, and 0010 is half as wide with an even, linear fade.
    writeTexture(card, dust + "0001", puff(64, 1.5), DdsFormat::Argb4444);
    writeTexture(card, dust + "0006", puff(64, 2.5), DdsFormat::Argb4444);
    writeTexture(card, dust + "0010", puff(32, 1.0), DdsFormat::Argb4444);
    writeTexture(card, "data/animations/bullet_buff_frost_01/bullet_buff_frost_01_0007", spark(),
                 DdsFormat::Argb4444);
}
