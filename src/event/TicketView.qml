import QtQuick
import Velari.Shell
import Velari.Event

// The ticket's table in three groups: caption on the left, value on the right; the wallet row
// centred; the event's title opens the event.
Rectangle {
    id: view
    required property TicketController controller
    color: Theme.color("ColorGray_243_Key")

    Column {
        x: 10; y: 10
        width: parent.width - 20
        spacing: 10
        Repeater {
            model: view.controller.sections
            Rectangle {
                id: group
                required property var modelData
                required property int index
                width: parent.width
                height: column.height
                radius: 6
                border.color: Theme.color("ColorGray_238_key")
                Column {
                    id: column
                    width: parent.width
                    Repeater {
                        model: group.modelData
                        Item {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "ticketRow" + group.index + "_" + index
                            width: column.width
                            height: 38
                            Text {
                                textFormat: Text.PlainText
                                visible: !row.modelData.centred
                                x: 10; width: 80
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.caption
                                color: Theme.color("ColorGray_51_Key")
                                font: Theme.font("FontNormalBoldKey")
                            }
                            Text {
                                textFormat: Text.PlainText
                                x: row.modelData.centred ? 10 : 90
                                width: parent.width - x - (row.modelData.disclosure ? 30 : 10)
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: row.modelData.centred ? Text.AlignHCenter : Text.AlignRight
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: row.modelData.value
                                color: Theme.color(row.modelData.colorKey !== "" ? row.modelData.colorKey : "ColorGrey_111_key")
                                font: Theme.font(row.modelData.centred ? "FontLargeBoldKey" : "FontNormalLargeKey")
                            }
                            SkinImage {
                                visible: row.modelData.disclosure
                                key: "ImageArrowGreyKey"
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
                                anchors.fill: parent
                                enabled: row.modelData.selectable
                                onClicked: view.controller.selectRow(group.index, row.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
