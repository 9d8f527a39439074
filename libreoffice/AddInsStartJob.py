"""Runs when a Basic IDE view opens: the first one starts the add-in host, which connects the
add-ins that VB.INI marks "1"."""

import unohelper
from com.sun.star.lang import XServiceInfo
from com.sun.star.task import XJob

from tarvixlo import host

IMPLEMENTATION = "org.ombrel.tarvix.AddInsStartJob"
SERVICES = ("com.sun.star.task.Job",)


class AddInsStartJob(unohelper.Base, XJob, XServiceInfo):
    def __init__(self, ctx, *_args):
        self._ctx = ctx

    def execute(self, _args):
        host.instance().start(self._ctx)
        return None

    def getImplementationName(self):
        return IMPLEMENTATION

    def supportsService(self, name):
        return name in SERVICES

    def getSupportedServiceNames(self):
        return SERVICES


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(AddInsStartJob, IMPLEMENTATION, SERVICES)
