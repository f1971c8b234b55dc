#include <gtest/gtest.h>

#include <QApplication>

// Widget tests need an application object. Unit tests never need a display:
// they run on the offscreen platform unless the runner chose another.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
