import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Share

// The friends a share mentions: the button (its title counts them) and the first four of them.
Item {
    id: strip
    required property InvitationFriendsView view
    width: 320
    height: 120

    BorderImage {
        id: button
        objectName: "addInvitedPersonButton"
        x: 10; y: 5; width: 300; height: 32
        source: "image://skin/ImageBGInviteButtonKey"
        border { left: 6; right: 6; top: 6; bottom: 6 }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: strip.view.buttonTitle
            color: Theme.color("ColorGrey_102_key")
            font: Theme.font("FontNormalBoldKey")
        }
        MouseArea {
            anchors.fill: parent
            onClicked: strip.view.clickAddInvitedPersonButton()
        }
    }
    Rectangle {
        objectName: "invitedPersonsView"
        x: 10; y: 42; width: 300; height: 72
        radius: 6
        color: Theme.color("ColorGray_238_key")
        Repeater {
            model: strip.view.shownPersons
            Item {
                required property var modelData
                required property int index
                x: 10 + index * 70; y: 6; width: 60; height: 62
                VELImageView {
                    x: 10; width: 40; height: 40
                    cornerRadius: 20
                    placeholder: "image://skin/ImageHolderKey"
                    imageUrl: parent.modelData.avatar
                }
                Text {
                    y: 44; width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: parent.modelData.screenName
                    color: Theme.color("ColorGray_51_Key")
                    font: Theme.font("FontSmallKey")
                }
            }
        }
    }
}
