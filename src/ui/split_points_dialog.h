#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "core/mp3_file.h"
#include "edit/job.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tarvolin::ui {

class Desktop;
class LevelsAnalyser;

// What the dialog splits: the open file, its frames, and the texts every section's tags start
// from (the tag panel's).
struct SplitPointsInput {
    core::Mp3FileRecord record{};
    std::int64_t frames = 0;
    media::Id3v2Changes texts{};
};

// "Split at Silences..." and "Split by CUE Sheet...": the settings (the silence's level and
// lengths, or the sheet), the sections they give with their times and names (the names can be
// edited), and one Save for them all. The sections are found as the settings change; silences
// once the file's loudness has been measured, on a thread of its own.
class SplitPointsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { silence, cue };

    SplitPointsDialog(Mode mode, SplitPointsInput input, Desktop& desktop,
                      QWidget* parent = nullptr);
    ~SplitPointsDialog() override;

    // The sections with their outputs (the folder and the names as shown).
    const std::vector<edit::Section>& sections() const { return sections_; }
    // What the dialog says of the sections found, or why there are none.
    QString statusText() const;

signals:
    void sectionsFound(const std::vector<tarvolin::edit::Section>& sections);

public slots:
    // Checks the sections (none, a name twice or taken) and closes only when they can be saved.
    void accept() override;

private:
    QWidget* silenceControls();
    QWidget* cueControls();
    void chooseSheet();
    void readSheet(const QString& path);
    void findSilences();
    // Names every section from the pattern, then shows them.
    void nameSections();
    void showSections();
    void nameEdited(int row, int column);

    Mode mode_;
    SplitPointsInput input_;
    Desktop& desktop_;
    LevelsAnalyser* levels_ = nullptr;
    std::vector<float> frameDb_;  // one level per frame, once measured
    QDoubleSpinBox* threshold_ = nullptr;
    QDoubleSpinBox* minSilence_ = nullptr;
    QDoubleSpinBox* minTrack_ = nullptr;
    QCheckBox* trimSilence_ = nullptr;
    QLineEdit* sheet_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<edit::Section> sections_;
    std::vector<std::int64_t> numbers_;
    bool filling_ = false;  // the table is being filled: its changes are not the user's
};

}  // namespace tarvolin::ui
