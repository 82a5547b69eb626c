/*
 * WrappingCheckBox: a check box whose label breaks into lines when its row is narrower than
 * the text, so a long option label never makes a settings page wider than its pane. The text,
 * its accessible name and clicking anywhere on it work as on a plain QCheckBox.
 */
#pragma once

#include <QCheckBox>

namespace app {

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The space the indicator and its gap take before the text.
    int textIndent() const;
    QRect textRect(int width) const;
    int oneLineHeight() const;
};

} // namespace app
