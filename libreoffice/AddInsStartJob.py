"""Runs when a Basic IDE view opens: the first one starts the add-in host, which connects the
add-ins that VB.INI marks "1"."""

import unohelper
from com.sun.star.task import XJob

from tarvixlo import component, host


class AddInsStartJob(unohelper.Base, XJob, component.ServiceInfo):
    IMPLEMENTATION = "@TARVIX_LO_IMPLEMENTATIONS@.AddInsStartJob"
    SERVICES = ("com.sun.star.task.Job",)

    def __init__(self, ctx, *_args):
        self._ctx = ctx

    def execute(self, _args):
        host.instance().start(self._ctx)
        return None


g_ImplementationHelper = component.register(AddInsStartJob)
