/*
 * The application-wide filter of popup_escape.h. A key press is first offered to the shortcuts
 * (ShortcutOverride, sent to the focused widget, in the popup while one is open); a picker's
 * list closes during that offer, and the shortcut of the window behind it would then run. An
 * Escape offered while a popup was open runs no shortcut.
 */
#include "app/ui/popup_escape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace app {

namespace {

class PopupEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // One offer goes to several widgets in turn, all with the key's time stamp; a new
            // stamp is a new key press.
            const auto &key = static_cast<const QKeyEvent &>(*event);
            const bool inPopup = key.key() == Qt::Key_Escape && QApplication::activePopupWidget();
            if (key.timestamp() != offerStamp_) {
                offerStamp_ = key.timestamp();
                offeredInPopup_ = inPopup;
            } else {
                offeredInPopup_ = offeredInPopup_ || inPopup;
            }
            return false;
        }
        if (event->type() == QEvent::Shortcut && offeredInPopup_ &&
            static_cast<const QShortcutEvent &>(*event).key() == QKeySequence(Qt::Key_Escape)) {
            offeredInPopup_ = false;
            return true;
        }
        return false;
    }

private:
    ulong offerStamp_ = 0;
    bool offeredInPopup_ = false;
};

} // namespace

void keepEscapeInPopups() { qApp->installEventFilter(new PopupEscape(qApp)); }

} // namespace app
