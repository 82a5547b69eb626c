/*
 * The title bar above the configuration window's panel: one line of semibold text, centred,
 * shrinking down to 0.85 of its size; a text too long for that (a Change Settings title) takes
 * a second line, the bar growing by one line, and only a text too long for two lines is cut with
 * an ellipsis. The full text is the tooltip. ContentView sets the text from the category title.
 */
#pragma once

#include <QFrame>
#include <QLabel>

namespace app {

class TitleBar : public QFrame {
    Q_OBJECT

public:
    explicit TitleBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // What is drawn: the text itself, or its elided form when even two lines at the smallest
    // size are too few.
    QString shownText() const { return label_->text(); }
    bool showsTwoLines() const { return label_->wordWrap(); }
    int shownPixelSize() const { return label_->font().pixelSize(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString text_;
    QLabel *label_;
};

} // namespace app
