/*
 * EncodingPicker: the accessory of the import open dialogs, "Windows legacy encoding:" beside a
 * picker of every Windows code page (UTF-8 first), for exports without a byte-order mark.
 */
#pragma once

#include "kit/windows/windows_session_encoding.h"

#include <QString>

class QComboBox;
class QWidget;

namespace app {

struct EncodingPicker {
    QWidget *accessory = nullptr; // owned by whoever shows it
    QComboBox *picker = nullptr; // the accessory's child

    // An empty tool tip leaves the picker without one.
    static EncodingPicker make(const QString &toolTip = {});
    // The selected encoding; the first one when the selection is out of range.
    kit::WindowsSessionEncoding chosen() const;
};

} // namespace app
