import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Storage
import Velari.Event

// The upload screen: the text with its counter, the picture's thumbnail, the Sina check.
Rectangle {
    id: view
    required property PhotoPostController controller
    color: Theme.color("ColorGray_243_Key")

    Image {
        id: panel
        x: 8; y: 5; width: 304; height: 123
        source: "image://skin/ImageBGPostUploadKey"

        TextArea {
            id: field
            objectName: "postText"
            x: 2; y: 2; width: 220; height: 118
            background: null
            wrapMode: TextEdit.Wrap
            inputMethodHints: Qt.ImhNoAutoUppercase
            font: Theme.font("FontNormalKey")
            text: view.controller.text
            onTextChanged: view.controller.text = text
            // The keyboard comes with the screen, each time it shows.
            focus: true
            Component.onCompleted: forceActiveFocus()
            Connections {
                target: view.controller
                function onViewVisibleChanged() {
                    if (view.controller.viewVisible)
                        field.forceActiveFocus()
                }
            }
        }
        Item {
            objectName: "counter"
            x: 188; y: 102; width: 30; height: 16
            visible: view.controller.counterVisible
            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Theme.color("ColorGray_238_key")
                opacity: 0.8
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: view.controller.counterText
                color: view.controller.counterOverLimit ? "red" : Theme.color("ColorGrey_102_key")
                font: Theme.font("FontSmallKey")
            }
        }
    }

    VELImageView {
        objectName: "thumbImageButton"
        x: 230; y: 10
        width: view.controller.thumbImageSize.width > 0 ? view.controller.thumbImageSize.width : 78
        height: view.controller.thumbImageSize.height > 0 ? view.controller.thumbImageSize.height : 59
        placeholder: "image://skin/ImageHolderKey"
        image: view.controller.thumbImage
        MouseArea {
            anchors.fill: parent
            onClicked: view.controller.showPictureSheet()
        }
    }

    // Checked with a bound Sina account; a tap toggles it, or asks for the authorization.
    Item {
        objectName: "shareToSina"
        x: 5; y: 135; width: 160; height: 25
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Image {
                width: 20; height: 20
                fillMode: Image.PreserveAspectFit
                source: view.controller.shareToSina ? "image://skin/ImageCheckActiviatedKey"
                                                    : "image://skin/ImageCheckDisableKey"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: view.controller.texts[1]
                color: Theme.color(view.controller.shareToSina ? "ColorGray_34_Key" : "ColorGray_170_Key")
                font: Theme.font("FontNormalKey")
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: view.controller.touchShareToSina()
        }
    }
    Image {
        x: 162; y: 138; width: 16; height: 16
        objectName: "sinaStatusView"
        source: view.controller.shareToSina ? "image://skin/ImageShareSinaActiviatedKey"
                                            : "image://skin/ImageShareSinaDisableKey"
    }
}
