#pragma once
// A pick in a list as the user makes it: the entry of that text chosen, then the list's
// activated signal, as a click or a key in an open list gives it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QString>

namespace tq::test {

inline void pickItem(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace tq::test
