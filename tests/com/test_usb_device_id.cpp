// The USB ids read from Windows device ids, on the strings Windows gives.
#include "com/usb_device_id.h"

#include <QtTest>

// A table of id strings and the parts expected from each. Rows with usb false need no result at
// all, which is different from a result with an empty serial.
class UsbDeviceIdTest : public QObject {
    Q_OBJECT

private slots:
    void ids_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<uint>("vid");
        QTest::addColumn<uint>("pid");
        QTest::addColumn<bool>("interface");
        QTest::addColumn<QString>("serial");

        QTest::newRow("instance id with the device's serial number")
            << R"(USB\VID_0483&PID_5740\FAKE0001)" << true << 0x0483u << 0x5740u << false << "FAKE0001";
        QTest::newRow("serial number in mixed case kept as it is")
            << R"(USB\VID_0483&PID_5740\00a1B2)" << true << 0x0483u << 0x5740u << false << "00a1B2";
        // MI_00 marks one interface. The part after the last backslash contains '&', so it is not
        // taken as a serial number, and the interface flag tells the caller to look at the parent
        // for it.
        QTest::newRow("one interface of a composite device: its serial is the parent's")
            << R"(USB\VID_0483&PID_5740&MI_00\6&2B5C7FE&0&0000)" << true << 0x0483u << 0x5740u << true << "";
        QTest::newRow("lower case")
            << R"(usb\vid_0483&pid_5740\fake0001)" << true << 0x0483u << 0x5740u << false << "fake0001";
        // The digits are read as hex in either case: 1a86 gives 0x1A86.
        QTest::newRow("hex letters in lower case")
            << R"(USB\VID_1a86&PID_7523\5&1234ABCD&0&2)" << true << 0x1A86u << 0x7523u << false << "";
        QTest::newRow("no serial number: the instance part Windows made, with '&'")
            << R"(USB\VID_0483&PID_5740\5&39A3E5C4&0&3)" << true << 0x0483u << 0x5740u << false << "";
        // There is no second backslash here, so the serial stays empty and REV_0200 must not be
        // mistaken for one.
        QTest::newRow("hardware id with revision, no instance part")
            << R"(USB\VID_0483&PID_5740&REV_0200)" << true << 0x0483u << 0x5740u << false << "";
        QTest::newRow("composite hardware id")
            << R"(USB\VID_0483&PID_5740&REV_0200&MI_00)" << true << 0x0483u << 0x5740u << true << "";
        QTest::newRow("compatible id without the product")
            << R"(USB\Class_02&SubClass_02)" << false << 0u << 0u << false << "";
        // Both ids are needed: a vendor alone gives no result, although a serial-like part
        // follows. The zeros in such rows only fill the columns and are not compared.
        QTest::newRow("vendor without product") << R"(USB\VID_0483\FAKE0001)" << false << 0u << 0u << false << "";
        // This string holds VID_ and PID_ too, so finding those is not enough: what stands before
        // the first backslash has to be USB.
        QTest::newRow("a bus driver's node, not USB's")
            << R"(FTDIBUS\VID_0403+PID_6001+A6009EWUA\0000)" << false << 0u << 0u << false << "";
        QTest::newRow("a port on the motherboard") << R"(ACPI\PNP0501\0)" << false << 0u << 0u << false << "";
        // An id has exactly four hex digits, so 483 is refused rather than read as 0x0483.
        QTest::newRow("ids of three digits") << R"(USB\VID_483&PID_5740\X)" << false << 0u << 0u << false << "";
        QTest::newRow("ids that are not hex") << R"(USB\VID_04G3&PID_5740\X)" << false << 0u << 0u << false << "";
        QTest::newRow("empty") << "" << false << 0u << 0u << false << "";
    }

    void ids()
    {
        QFETCH(QString, id);
        QFETCH(bool, usb);
        const std::optional<UsbDeviceId> found = usb_device_id(id.toStdString());
        // Compared before the early return, so a row that should give ids and gives none fails
        // here. Past the return the optional holds a value and may be dereferenced.
        QCOMPARE(found.has_value(), usb);
        if (!found)
            return;
        QTEST(found->vid, "vid");
        QTEST(found->pid, "pid");
        QTEST(found->interface, "interface");
        QTEST(QString::fromStdString(found->serial), "serial");
    }
};

QTEST_APPLESS_MAIN(UsbDeviceIdTest)
#include "test_usb_device_id.moc"
