/*
 * Defines the chat filter's two constant word tables, each declared one slot longer than its word
 * count so that the empty entry ending a scan fits.
 */
#include "core/chat_filter_words.h"

// One stem covers its longer forms here, so plurals need no entries. A word added without raising
// the count in the header does not compile.
const std::string_view kAnywhereProfanity[kAnywhereProfanityCount + 1] = {
    "fuck",     "shit",     "bitch",    "bastard",  "asshole",    "arsehole", "wanker",  "bollocks",
    "dickhead", "dumbass",  "jackass",  "douchebag", "scumbag",   "dirtbag",  "numbnuts", "knobhead",
    "bellend",  "tosser",   "cocksucker", "goddamn", "nutsack",   "ballsack", "titwank", "skank",
    "whore",    "jizz",     "minge",    "pisshead", "arsewipe",   "knobend",  "bumhole", "pillock",
    "plonker",  "wazzock",  "bawbag",   "cumstain", "",
};

// Plurals and other endings have entries of their own, since a whole-word match on "knob" does not
// find "knobs".
const std::string_view kWholeWordProfanity[kWholeWordProfanityCount + 1] = {
    "ass",     "arse",    "crap",     "damn",    "dick",    "piss",     "prick",    "twat",    "tits",
    "slut",    "bugger",  "cock",     "cunt",    "cum",     "bum",      "butt",     "boob",    "boobs",
    "knob",    "knobs",   "asses",    "arses",   "dicks",   "pricks",   "twats",    "sluts",   "cocks",
    "cunts",   "bums",    "butts",    "tit",     "titty",   "titties",  "boobies",  "wank",    "wanks",
    "wanking", "wanked",  "pissed",   "pisses",  "pissing", "crappy",   "damned",   "dammit",  "bloody",
    "bollock", "sod",     "sodding",  "shag",    "shags",   "shagged",  "shagging", "bint",    "feck",
    "fecking", "frigging", "friggin", "hoe",     "hoes",    "turd",     "turds",    "douche",  "dildo",
    "dildos",  "nob",     "nobs",     "munter",  "slag",    "slags",    "slapper",  "pussy",   "prat",
    "prats",   "",
};
