import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Event

// The event's header: title, poster with its ended stamp, time, address button, sponsor, category.
Item {
    id: header
    required property EventHeaderView view
    width: view.frame.width
    height: view.frame.height

    component DetailText: Text {
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.color("ColorGrey_111_key")
        font: Theme.font("FontSmallKey")
    }
    component Icon: Image { width: 16; height: 16 }

    Text {
        textFormat: Text.PlainText
        x: 20; y: 10; width: 280; height: 40
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        text: header.view.titleText
        color: Theme.color("ColorBlackKey")
        font: Theme.font("FontLargeBoldKey")
    }

    Item {
        id: poster
        objectName: "poster"
        x: header.view.posterView.frame.x; y: header.view.posterView.frame.y
        width: header.view.posterView.frame.width; height: header.view.posterView.frame.height
        clip: true
        VELImageView {
            anchors.fill: parent
            placeholder: "image://skin/ImageHolderKey"
            imageUrl: header.view.posterUrl
            hasShadowWhenTouch: true
            highlightColor: Theme.color("ColorShadowKey")
            onViewDidTouch: header.view.touchPoster()
        }
        Image {
            anchors.right: parent.right; anchors.bottom: parent.bottom
            source: "image://skin/ImageZoomIconKey"
        }
    }
    Image {
        id: stamp
        objectName: "endedStamp"
        visible: header.view.ended
        x: poster.x + (poster.width - width) / 2
        // Its centre a quarter of its height below the poster's top edge.
        y: poster.y + height / 4 - height / 2
        source: "image://skin/ImageEventOverKey"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: parent.width; height: parent.height - 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: header.view.endedText
            color: Theme.color("ColorWhiteKey")
            font: Theme.font("FontNormalBoldKey")
        }
    }

    Icon { x: 116; y: 60; source: "image://skin/ImageTimeDetailIconKey" }
    DetailText { x: 136; y: 60; width: 178; height: 14; text: header.view.timeText }

    Item {
        id: address
        objectName: "addressButton"
        readonly property VELView button: header.view.addressButton
        x: button.frame.x; y: button.frame.y
        width: button.frame.width; height: button.frame.height
        BorderImage {
            anchors.fill: parent
            visible: header.view.addressEnabled
            border { left: 4; right: 4; top: 4; bottom: 4 }
            source: visible ? "image://skin/ImageBGMapButtonKey" : ""
        }
        // As many lines as the button is tall, the last one cut.
        DetailText {
            x: 18; y: 3; width: parent.width - 38; height: parent.height - 6
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            text: header.view.addressText
        }
        Image {
            visible: header.view.addressEnabled
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - 10 - width / 2
            source: "image://skin/ImageArrowGreyKey"
        }
        MouseArea {
            anchors.fill: parent
            enabled: header.view.addressEnabled
            onClicked: header.view.clickAddressButton()
        }
    }
    Icon { x: 116; y: 84; source: "image://skin/ImageAddressDetailIconKey" }

    DetailText {
        id: sponsor
        x: 136; y: address.y + address.height + 8; width: 178; height: 14
        text: header.view.sponsorText
    }
    Icon { x: 116; anchors.verticalCenter: sponsor.verticalCenter; source: "image://skin/ImageSponsorDetailIconKey" }
    DetailText {
        id: category
        x: 136; y: sponsor.y + sponsor.height + 8; width: 178; height: 14
        text: header.view.categoryText
    }
    Icon { x: 116; anchors.verticalCenter: category.verticalCenter; source: "image://skin/ImageCategoryDetailIconKey" }
}
