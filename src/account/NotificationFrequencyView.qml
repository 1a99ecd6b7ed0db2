import QtQuick
import Velari.Shell
import Velari.Account

// The four reminder choices in one group, the chosen one checked, and the help under them.
Rectangle {
    id: view
    required property NotificationFrequencyController controller
    color: Theme.color("ColorGray_243_Key")

    Rectangle {
        id: group
        objectName: "frequencyTable"
        x: 10; y: 10
        width: parent.width - 20
        height: rows.height
        radius: 6
        border.color: Theme.color("ColorGray_238_key")
        enabled: view.controller.tableEnabled
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: view.controller.rows
                Item {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "frequencyRow" + index
                    width: rows.width
                    height: 40
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: 6
                        visible: press.pressed
                        color: Theme.color("ColorGray_238_key")
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 10
                        width: parent.width - 50
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.text
                        color: Theme.color("ColorGray_51_Key")
                        font: Theme.font("FontNormalBoldKey")
                    }
                    SkinImage {
                        objectName: "checkMark"
                        visible: row.modelData.checked
                        key: "ImageCheckActivatedIconKey"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width; height: 1
                        color: Theme.color("ColorGray_238_key")
                    }
                    MouseArea {
                        id: press
                        anchors.fill: parent
                        onClicked: view.controller.selectRow(row.index)
                    }
                }
            }
        }
    }

    SkinImage {
        key: "ImageNotiErrorSettingsKey"
        x: 20; y: 250
    }
    Text {
        textFormat: Text.PlainText
        x: 50; y: 240; width: 240; height: 40
        wrapMode: Text.Wrap
        maximumLineCount: 2
        verticalAlignment: Text.AlignVCenter
        text: view.controller.helpText
        color: Theme.color("ColorGray_34_Key")
        font: Theme.font("FontNormalBoldKey")
    }
}
