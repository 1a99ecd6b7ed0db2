import QtQuick
import Velari.Shell
import Velari.Account

// The application's header with its review button, then the tiles of our other applications.
Rectangle {
    id: view
    required property AboutController controller
    color: Theme.color("ColorGray_243_Key")

    Item {
        id: header
        width: parent.width
        height: 150
        Image {
            x: 5; y: 15
            source: "qrc:/skin/icon_about.svg"
            sourceSize: Qt.size(57, 57)
        }
        Text {
            textFormat: Text.PlainText
            x: 80; y: 10; width: 200; height: 24
            verticalAlignment: Text.AlignVCenter
            text: view.controller.appName
            color: Theme.color("ColorBlackKey")
            font: Theme.font("FontLargeBoldKey")
        }
        Text {
            textFormat: Text.PlainText
            x: 80; y: 38; width: 200; height: 38
            wrapMode: Text.Wrap
            maximumLineCount: 2
            text: view.controller.slogan
            color: Theme.color("ColorGrey_111_key")
            font: Theme.font("FontNormalKey")
        }
        BorderImage {
            objectName: "reviewButton"
            x: 20; y: 95; width: 280
            height: Theme.imageSize("ImageBGButtonSCKey").height
            source: "image://skin/ImageBGButtonSCKey"
            border.left: 6; border.right: 6
            opacity: reviewPress.pressed ? 0.7 : 1
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: view.controller.reviewTitle
                color: Theme.color("ColorWhiteKey")
                font: Theme.font("FontNormalBoldKey")
            }
            MouseArea {
                id: reviewPress
                anchors.fill: parent
                onClicked: view.controller.appStoreReview()
            }
        }
    }

    Item {
        x: 10; y: header.height + 20
        width: parent.width - 40
        height: 200
        Repeater {
            model: view.controller.apps
            Item {
                id: tile
                required property AppView modelData
                required property int index
                objectName: "appTile" + index
                width: 75; height: 75
                x: modelData.center.x - width / 2
                y: modelData.center.y - height / 2
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    visible: tile.modelData.highlighted
                    color: Theme.color("ColorGray_238_key")
                }
                Image {
                    x: 13; y: 5; width: 48; height: 48
                    source: tile.modelData.logo
                    sourceSize: Qt.size(96, 96)
                }
                Text {
                    textFormat: Text.PlainText
                    x: 0; y: 53; width: 75; height: 20
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: tile.modelData.title
                    color: Theme.color("ColorGray_51_Key")
                    font.family: "Helvetica"
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    onPressedChanged: tile.modelData.setHighlighted(pressed)
                    onClicked: tile.modelData.touch()
                }
            }
        }
    }
}
