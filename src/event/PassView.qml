import QtQuick
import Velari.Shell
import Velari.Event

// A pass as a card: who issued it, its event, its fields two to a row, and the QR code to show
// at the door.
Rectangle {
    id: view
    required property PassViewController controller
    color: Theme.color("ColorGray_243_Key")

    Flickable {
        anchors.fill: parent
        contentHeight: card.height + 40
        clip: true

        Rectangle {
            id: card
            x: 20
            y: 20
            width: view.width - 40
            height: content.height + 40
            radius: 10
            color: Theme.color("ColorWhiteKey")

            Column {
                id: content
                x: 20
                y: 20
                width: card.width - 40
                spacing: 12

                Text {
                    objectName: "passOrganization"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.controller.organizationName
                    color: Theme.color("ColorGray_170_Key")
                    font: Theme.font("FontSmallBoldKey")
                }
                Text {
                    objectName: "passDescription"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: view.controller.passDescription
                    color: Theme.color("ColorGray_34_Key")
                    font: Theme.font("FontLargeBoldKey")
                }
                Grid {
                    objectName: "passFields"
                    width: parent.width
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 10
                    Repeater {
                        model: view.controller.fields
                        delegate: Column {
                            required property var modelData
                            width: (content.width - 12) / 2
                            spacing: 2
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: parent.modelData.label
                                color: Theme.color("ColorGray_170_Key")
                                font: Theme.font("FontSmallKey")
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                text: parent.modelData.value
                                color: Theme.color("ColorGray_34_Key")
                                font: Theme.font("FontNormalKey")
                            }
                        }
                    }
                }
                Image {
                    objectName: "passQrCode"
                    readonly property int side: Math.min(content.width, 220)
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: side
                    height: side
                    sourceSize: Qt.size(side, side)
                    source: view.controller.qrCodeSource
                    smooth: false
                    cache: false
                }
                Text {
                    objectName: "passBarcodeMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: view.controller.barcodeMessage
                    color: Theme.color("ColorGray_70_Key")
                    font: Theme.font("FontSmallKey")
                }
            }
        }
    }
}
