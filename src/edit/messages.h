/*
 * Holds the text, title and icon of each message box the editing tools show, as constants. Plans
 * pass them to Prompter::show or explain, and runs store them as a refusal, so no caller builds
 * strings. The titles are shared views, so every message of one tool has the same caption. The
 * batch and auto-split notices use Icon::information; the others use Icon::error.
 */
#pragma once

#include "edit/prompter.h"

// Every message the tools can show, word for word.
namespace tarvolin::edit::messages {

// Each inline constexpr here is a single object across all translation units. Each view points at
// a string literal, so it stays valid for the whole program.
inline constexpr std::string_view saveErrorTitle = "Rodorir Udirar: Save Error";
inline constexpr std::string_view batchErrorTitle = "Rodorir Udirar: Batch Error";
inline constexpr std::string_view autoSplitTitle = "Rodorir Udirar: Auto Split";
// The question asked before joining files that differ in more than their bit rates.
inline constexpr std::string_view mixedJoinTitle = "Rodorir Udirar: Join";

// planPreview and planSplit both show this when the record passed in is not open, before they read
// any setting.
inline constexpr Message noOpenMp3{"No Open MP3 to Modify", saveErrorTitle, Icon::error};
// askUntilNew passes this to Prompter::explain with the rejected path's file name as the detail
// line, then opens the dialog again.
inline constexpr Message fileExists{"File Allready Exists Please Enter A New File Name.",
                                    saveErrorTitle, Icon::error};
inline constexpr Message notAnMpegFile{"Not An MPEG File", "Rodorir Udirar: File Error",
                                       Icon::error};

inline constexpr Message trimTooBig{"Trim Is Too Big", "Rodorir Udirar: Trim Error", Icon::error};
inline constexpr Message noValidTrim{"No Valid Trim Set", "Rodorir Udirar: Trim Error",
                                     Icon::error};

// A pattern for the sections' names that has nowhere to put their numbers.
inline constexpr Message patternNeedsNumber{
    "The name must hold {n} where the section number goes, as in \"song - part {n}.mp3\".",
    saveErrorTitle, Icon::error};
// planSplit shows this both for a section length of zero frames and for a split into one section
// or fewer. runSplitJob stores it as the refusal when the analysis finds no audio frames.
inline constexpr Message noValidSplit{"No Valid Split Set", "Rodorir Udirar: Split Error",
                                      Icon::error};

inline constexpr Message notEnoughFilesToJoin{"Not Enough Files To Join",
                                              "Rodorir Udirar: Join Error", Icon::error};

// planPreview shows this, and runPreviewJob also stores it as a refusal when the analysed audio
// holds fewer frames than the preview asks for.
inline constexpr Message previewTooBig{"Preview Is Too Big", "Rodorir Udirar: Preview Error",
                                       Icon::error};
inline constexpr Message noValidPreview{"No Valid Preview Set", "Rodorir Udirar: Preview Error",
                                        Icon::error};

inline constexpr Message selectSourceDirectory{"Please Select A Source Directory", batchErrorTitle,
                                               Icon::information};
inline constexpr Message selectOutputDirectory{"Please Select An Output Directory", batchErrorTitle,
                                               Icon::information};
inline constexpr Message directoriesMustDiffer{"Output/Source Directory's Must Be Different",
                                               batchErrorTitle, Icon::information};
inline constexpr Message noMp3sFound{"No MP3's Found", batchErrorTitle, Icon::information};
inline constexpr Message selectJoinOutputFile{"Please Select A Join Output File", batchErrorTitle,
                                              Icon::information};
inline constexpr Message noMp3sToJoin{"No MP3's To Join", batchErrorTitle, Icon::information};
// This has the same text as noValidSplit but a different title and icon. The defaulted Message
// equality compares all three fields, so the two compare unequal.
inline constexpr Message batchNoValidSplit{"No Valid Split Set", batchErrorTitle,
                                           Icon::information};
inline constexpr Message batchNoValidPreview{"No Valid Preview Set", batchErrorTitle,
                                             Icon::information};

inline constexpr Message pleaseOpenAnMp3{"Please Open An MP3", autoSplitTitle, Icon::information};
inline constexpr Message willAlreadyFit{"MP3 Will Allready Fit", autoSplitTitle, Icon::information};

}  // namespace tarvolin::edit::messages
