import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Share

// The microblog composer: the event's title, times and picture, the text, the friends.
Rectangle {
    id: view
    required property SharePostController controller
    color: Theme.color("ColorGray_243_Key")

    Text {
        objectName: "titleView"
        x: 10; y: 10; width: 210
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: view.controller.titleText
        color: Theme.color("ColorGray_34_Key")
        font: Theme.font("FontSmallBoldKey")
    }
    Text {
        objectName: "descView"
        x: 10; y: 48; width: 210
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: view.controller.descText
        color: Theme.color("ColorGray_170_Key")
        font: Theme.font("FontSmallKey")
    }
    VELImageView {
        objectName: "imageView"
        x: 230; y: 10; width: 80; height: 70
        placeholder: "image://skin/ImageHolderKey"
        imageUrl: view.controller.imageUrl
    }
    Image {
        id: panel
        x: 8; y: 88; width: 304; height: 100
        source: "image://skin/ImageBGPostSmallKey"
        ComposerTextArea {
            x: 2; y: 2; width: 300; height: 80
            controller: view.controller
            focus: true
        }
        ComposerCounter {
            x: 250; y: 80; width: 46; height: 16
            controller: view.controller
        }
    }
    InvitationStrip {
        y: panel.y + panel.height + 6
        view: view.controller.invitationFriendsView
    }
}
