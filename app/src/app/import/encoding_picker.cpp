/*
 * EncodingPicker (encoding_picker.h).
 */
#include "app/import/encoding_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace app {

EncodingPicker EncodingPicker::make(const QString &toolTip)
{
    auto *accessory = new QWidget;
    auto *row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Windows legacy encoding:"), accessory);
    auto *picker = new QComboBox(accessory);
    for (kit::WindowsSessionEncoding encoding : kit::allCases<kit::WindowsSessionEncoding>())
        picker->addItem(QString::fromUtf8(kit::title(encoding).data(),
                                          static_cast<qsizetype>(kit::title(encoding).size())));
    picker->setCurrentIndex(0);
    picker->setAccessibleName(QStringLiteral("Windows legacy encoding"));
    picker->setToolTip(toolTip);
    label->setBuddy(picker);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(picker, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return EncodingPicker{.accessory = accessory, .picker = picker};
}

kit::WindowsSessionEncoding EncodingPicker::chosen() const
{
    constexpr auto cases = kit::allCases<kit::WindowsSessionEncoding>();
    const int index = picker->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= cases.size())
        return cases.front();
    return cases[static_cast<std::size_t>(index)];
}

} // namespace app
